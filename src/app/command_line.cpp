/*
 * Reads the command line with CLI11 into a CommandChoice; no subcommand is carried out here.
 * parseCommandLine builds a Parser, whose options write straight into the choice, then turns the
 * outcome into an action: a subcommand, a text to show, or a usage error. Values are checked
 * during the parse, and many help texts quote the lists and limits that the checks use. jobsToRun
 * and usageOf stand apart: the first settles how many areas are converted at once, the second
 * builds a Parser solely to read a subcommand's usage line from its help.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <regex>

#include "build_settings.h"
#include "text/choices.h"
#include "text/language_tag.h"
#include "render/link_address_checks.h"
#include "render/link_case.h"
#include "listing/continuation_rule.h"
#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "render/output_format.h"
#include "text/charsets.h"
#include "site/site_keys.h"
#include "text/page_characters.h"

namespace dirlume {
namespace {

constexpr std::string_view programDescription =
    "Turns file listings in the PCBoard directory layout into web pages.\n"
    "Run it without arguments and answer the nine questions of its form.";

constexpr std::string_view programFooter =
    "\n"
    "Without arguments: when standard input is not a terminal, each answer is\n"
    "read as one line of standard input; when standard output is not a\n"
    "terminal, the final screen is written to it as plain text.\n"
    "\n"
    "Exit status: 0 when every page was written, the error number after an\n"
    "error, 130 when the form was broken off, 128 + the signal that ended a\n"
    "run, 2 for a bad command line or site file, 3 when 'dirlume init' finds a\n"
    "site file there already, 4 when 'dirlume build' gave up waiting for another.\n"
    "Run 'dirlume SUBCOMMAND --help' for the options of each subcommand.";

// The longest --wait: a day, more than any build takes.
constexpr unsigned maxWaitSeconds = 24 * 60 * 60;

// The answers the form asks again for while they are empty may not be
// given empty here.
const CLI::Validator notEmpty(
    [](const std::string& value) { return value.empty() ? std::string("may not be empty") : std::string(); }, "", "");

// A text of the page: none may hold a character that a page may not.
const CLI::Validator pageText(
    [](const std::string& value) {
      // CLI11 takes an empty text from a check as passed and anything else as the message of the
      // error. One forbidden character is named, however many there are.
      const std::optional<char32_t> forbidden = firstForbiddenCharacter(value);
      return forbidden ? "holds " + characterName(*forbidden) + ", which no page may hold" : std::string();
    },
    "", "");

// A link target of the page, of the kind `kind`.
CLI::Validator linkTarget(LinkTarget kind) {
  // The kind is captured by value, as the check runs after this call has returned.
  return CLI::Validator(
      [kind](const std::string& value) {
        return isAllowedLinkTarget(value, kind) ? std::string() : "must be " + allowedLinkTargets(kind) + ": " + value;
        },
        "", "");
}

// How many areas a build converts at once.
constexpr CountLimits jobLimits{1, maxJobs};

// The check of a whole-number option: the rule it breaks, or the empty
// text. `emptyAsLeftOut`: the empty text is taken, as the option left out.
CLI::Validator wholeNumber(CountLimits limits, bool emptyAsLeftOut = false) {
  return CLI::Validator(
      [limits, emptyAsLeftOut](const std::string& value) {
        // The empty text has to be let through before countFromText sees it; without
        // emptyAsLeftOut it is judged like any other value.
        if ((emptyAsLeftOut && value.empty()) || countFromText(value, limits)) return std::string();
        return "must be " + countRule(limits) + ", not '" + value + "'";
      },
      "", "");
}

// The same, for an option of `convert` that stands for the count key `key`
// of the site file, with the key's own limits; empty, it is the form's empty
// answer.
CLI::Validator wholeNumberAs(SiteKeyName key) { return wholeNumber(*countLimits(key), true); }

// The names, and "auto" after them.
std::vector<std::string> withAuto(std::vector<std::string> names) {
  names.emplace_back(automaticLayoutName);
  return names;
}

// Copies the names out of the table for CLI::IsMember, so an entry added to linkCaseNames is
// accepted by --link-case without a change here.
std::vector<std::string> linkCaseNameList() {
  std::vector<std::string> names;
  for (const LinkCaseName& entry : linkCaseNames) names.emplace_back(entry.name);
  return names;
}

std::vector<std::string> charsetNameList() {
  std::vector<std::string> names;
  for (const CharsetName& entry : charsetNames) names.emplace_back(entry.name);
  return names;
}

// " (en)": what an option's help says of the value taken when it is left out.
std::string defaultNote(std::string_view value) { return " (" + std::string(value) + ")"; }

// The check of --lang: the empty text when the value is a language tag.
std::string languageTagProblem(const std::string& value) {
  return isLanguageTag(value) ? std::string() : "not a language tag such as en or de-CH: " + value;
}

// The parser with every subcommand and option, writing into `choice`.
struct Parser {
  // Owns the subcommands; the pointers below are borrowed from it and live no longer than it does.
  CLI::App app{std::string(programDescription), "dirlume"};
  CLI::App* convert = nullptr;
  CLI::App* build = nullptr;
  CLI::App* serve = nullptr;
  CLI::App* init = nullptr;

  // Binds the options to fields of `choice` by reference. CLI11 writes the values there during the
  // parse, so `choice` must still be alive then, and a field whose option is not given keeps what
  // it held.
  explicit Parser(CommandChoice& choice) {
    app.footer(std::string(programFooter));
    app.set_version_flag("--version", "dirlume " + std::string(settings::versionText));
    // No subcommand at all is allowed, for the run that opens the form; a second one is refused.
    app.require_subcommand(0, 1);

    ConvertOptions& c = choice.convert;
    convert = app.add_subcommand("convert", "Write one page from one listing, without the form");
    convert->add_option("LISTING", c.listing, "The listing to convert")->required()->check(notEmpty);
    convert->add_option("-o,--output", c.output, "The page file to write")
        ->required()
        ->check(notEmpty)
        ->type_name("PAGE");
    convert->add_option("--title", c.title, "The page's title")
        ->required()
        ->check(notEmpty)
        ->check(pageText)
        ->type_name("TEXT");
    convert->add_option("--link-prefix", c.linkPrefix, "Put before every file name in the links")
        ->required()
        ->check(notEmpty)
        ->check(pageText)
        ->check(linkTarget(LinkTarget::filePrefix))
        ->type_name("TEXT");
    // A page needs its link back; the JSON list of files has none.
    CLI::Option* backText = convert->add_option("--back-text", c.backText, "The text of the link back (not for json)")
                                ->check(notEmpty)
                                ->check(pageText)
                                ->type_name("TEXT");
    // Neither this nor --back-text is marked required(), because that would hold for every format;
    // the callback below asks for them when the format needs them.
    CLI::Option* backLink = convert->add_option("--back-link", c.backLink, "Where the link back leads (not for json)")
                                ->check(notEmpty)
                                ->check(pageText)
                                ->check(linkTarget(LinkTarget::backLink))
                                ->type_name("TARGET");
    // CLI11 runs this once the subcommand's arguments are parsed, so --format counts wherever it
    // stood on the line. The options are captured as pointers, which stay valid as long as `app`
    // lives.
    convert->parse_complete_callback([&c, backText, backLink] {
      // A list of files has no link back.
      if (const auto format = outputFormatNamed(c.format); format && !isPageFormat(*format)) return;
      // count() tells an option left out from one given. With both left out, --back-text is the
      // one reported, since the first throw ends the loop.
      for (const CLI::Option* option : {backText, backLink}) {
        if (option->count() == 0) throw CLI::RequiredError(option->get_name());
      }
    });
    convert->add_option("--header-lines", c.headerLines, "Lines at the top of the listing to leave out (0)")
        ->type_name("N")
        ->check(wholeNumberAs(SiteKeyName::headerLines));
    convert->add_option("--border", c.border, "The table's border width" + defaultNote(defaultBorderWidth))
        ->type_name("N")
        ->check(wholeNumberAs(SiteKeyName::border));
    convert->add_option("--background", c.background, "The page's background image")
        ->check(pageText)
        ->type_name("IMAGE");
    convert
        ->add_option("--format", c.format,
                     "The page's format" + defaultNote(nameOf(defaultPageFormat)) + ", or " +
                         std::string(nameOf(OutputFormat::json)) + " for the list of files")
        ->type_name("FORMAT")
        ->check(CLI::IsMember(outputFormatNames()));
    convert->add_option("--lang", c.language, "The modern page's language" + defaultNote(defaultLanguage))
        ->type_name("TAG")
        ->check(CLI::Validator(languageTagProblem, ""));
    convert
        ->add_option("--link-case", c.linkCase,
                     "The file names in the modern page's links: lower-cased, or as-is" +
                         defaultNote(nameOf(defaultLinkCase)))
        ->type_name("CASE")
        ->check(CLI::IsMember(linkCaseNameList()));
    convert
        ->add_option("--layout", c.layout,
                     "How the listing is written: " + spokenChoices(listingLayoutNames()) +
                         ", or auto to find it from the listing (auto; pcboard for the classic page)")
        ->type_name("LAYOUT")
        ->check(CLI::IsMember(withAuto(listingLayoutNames())));
    convert
        ->add_option("--date-order", c.dateOrder,
                     "The order of the listing's dates: " + spokenChoices(dateOrderNames()) +
                         ", or auto to find it from the listing (mdy)")
        ->type_name("ORDER")
        ->check(CLI::IsMember(withAuto(dateOrderNames())));
    convert
        ->add_option("--continuation", c.continuation,
                     "How a FILES.BBS begins the lines that continue a description: " +
                         spokenChoices(continuationMarkNames()) + " (any: a blank, | or +)")
        ->type_name("MARK")
        ->check(CLI::IsMember(continuationMarkNames()));
    // The limits come from the site key, but this is wholeNumber and not wholeNumberAs, so an
    // empty value is refused, here and for --page-files.
    convert
        ->add_option("--continuation-column", c.continuationColumn,
                     "The column where a FILES.BBS's continuation mark stands, or its text begins after "
                     "blanks (0, the default: any column)")
        ->type_name("N")
        ->check(wholeNumber(*countLimits(SiteKeyName::continuationColumn)));
    convert
        ->add_option("--page-files", c.pageFiles,
                     "The most files on one modern page: a listing of more is written as numbered pages, "
                     "the first as OUTPUT and the next beside it (0, the default: one page)")
        ->type_name("N")
        ->check(wholeNumber(*countLimits(SiteKeyName::pageFiles)));
    convert
        ->add_option("--charset", c.charset,
                     "The listing's character set, read by the modern page and the JSON list" +
                         defaultNote(nameOf(defaultCharset)))
        ->type_name("CHARSET")
        ->check(CLI::IsMember(charsetNameList()));
    // One range is told for both options, taken from headerLines, while --border is checked
    // against its own key: the sentence holds only as long as the two keys share their limits.
    convert->footer(
        "\n--header-lines and --border take " + countRule(*countLimits(SiteKeyName::headerLines)) +
        ", as the site file does.\n"
        "Exit status: 0 when the page was written, the error number otherwise, 2 for a\n"
        "bad command line, 128 + the signal that ended the run.");

    BuildOptions& b = choice.build;
    build = app.add_subcommand("build", "Build every area's page and the index page of a board from a site file");
    build->add_option("SITE", b.siteFile, "The site file" + defaultNote(defaultSiteFile));
    // The limits start at 1, so 0 cannot be asked for; jobsToRun can therefore read 0 as no number
    // given.
    build
        ->add_option("-j,--jobs", b.jobs,
                     "Areas converted at once, 1 to " + std::to_string(maxJobs) +
                         " (the number of processors, at most " + std::to_string(defaultJobsLimit) + ")")
        ->type_name("N")
        ->check(wholeNumber(jobLimits));
    // 0 is accepted, unlike for --jobs, and the highest value is 24 * 60 * 60 = 86400.
    build
        ->add_option("--wait", b.waitSeconds,
                     "Wait at most SECONDS for another build of the same output folder (as long as it takes)")
        ->type_name("SECONDS")
        ->check(wholeNumber({0, maxWaitSeconds}));
    build->add_flag("-f,--force", b.force, "Convert every area, also those whose page is up to date");
    build->add_flag("-v,--verbose", b.verbose, "Tell of every page written or skipped");
    build->footer(
        "\nThe site file, every key it may hold and what a build writes from it are\n"
        "described in dirlume.toml(5): man dirlume.toml.\n"
        "\nExit status: 0 when every page was written, the error number of the first\n"
        "failing area otherwise, 2 for a mistake in the site file or a bad command line,\n"
        "4 when --wait ran out before the other build ended, 128 + the signal that\n"
        "stopped the build.");

    ServeOptions& v = choice.serve;
    serve = app.add_subcommand("serve", "Build the board, then serve it to a browser, building again on change");
    serve->add_option("SITE", v.siteFile, "The site file" + defaultNote(defaultSiteFile));
    serve->add_option("-p,--port", v.port, "The port to listen on, 0 for any free one" +
                                               defaultNote(std::to_string(defaultServePort)))
        ->type_name("PORT")
        ->check(CLI::Range(0, highestPort));
    serve->add_option("--bind", v.address,
                      "The address to listen on" + defaultNote(defaultServeAddress) +
                          "; any other lets other machines see the board")
        ->type_name("ADDRESS")
        ->check(notEmpty);
    serve->add_option("-j,--jobs", v.jobs, "Areas converted at once (the number of processors)")
        ->type_name("N")
        ->check(wholeNumber(jobLimits));
    serve->add_flag("-v,--verbose", v.verbose, "Tell of every page written or skipped, at the first build and each rebuild");
    serve->footer(
        "\nWatches the site file and every listing, and builds again what changed;\n"
        "an open page reloads itself after its rebuild. Ctrl-C stops it.\n"
        "Exit status: 0 when stopped by Ctrl-C or a signal, 2 for a mistake in the site\n"
        "file or a bad command line, 70 when it cannot listen on the address and port,\n"
        "the error number when the output folder cannot be made.");

    InitOptions& i = choice.init;
    init = app.add_subcommand("init", "Write a site file for the listings in a folder, to build the board from");
    // May be left out, but an empty name is refused and not taken as the current folder.
    init->add_option("FOLDER", i.folder, "The folder of the listings (the current folder)")->check(notEmpty);
    init->footer(
        "\nWrites FOLDER/" + std::string(defaultSiteFile) +
        " with an area for every listing in FOLDER, never\n"
        "over an existing file; then 'dirlume build FOLDER/" + std::string(defaultSiteFile) +
        "' builds the board.\n"
        "Exit status: 0 when the site file was written, 3 when it is there already,\n"
        "the error number otherwise, 2 for a bad command line.");
  }

  // "convert", "build", "serve" or "init" when a subcommand was given, for the pointer to
  // its help.
  std::string chosenCommand() const {
    // At most one of these can hold, because require_subcommand allows one, so the order of the
    // tests does not matter. parseCommandLine asks after a failed parse too; the bare program name
    // is left for an error met before any subcommand.
    if (convert->parsed()) return "dirlume convert";
    if (build->parsed()) return "dirlume build";
    if (serve->parsed()) return "dirlume serve";
    if (init->parsed()) return "dirlume init";
    return "dirlume";
  }
};

// What CLI11 says of a value missing or given too often, in plain words:
// "--jobs: needs a value", "--output: may be given once only".
std::string plainWords(const CLI::ParseError& error) {
  std::string what = error.what();
  // Only a mismatch in the number of values is reworded; other errors keep CLI11's text.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr) return what;
  // The name must start with a dash, so a positional such as LISTING keeps CLI11's words. The
  // expressions are static so that they are compiled once.
  static const std::regex tooMany("^(-[^:]+): At Most 1 required but received [0-9]+$");
  static const std::regex missing("^(-[^:]+): [0-9]+ required .* missing$");
  std::smatch parts;
  // "--output: At Most 1 required but received 2" leaves "--output" in the first group, and the
  // rest of the text is replaced.
  if (std::regex_match(what, parts, tooMany)) return parts[1].str() + ": may be given once only";
  // "--jobs: 1 required N missing" becomes "--jobs: needs a value".
  if (std::regex_match(what, parts, missing)) return parts[1].str() + ": needs a value";
  return what;
}

}  // namespace

// An `asked` of 0 means that no number was given. Any other is returned as it is, even above
// defaultJobsLimit, which caps the processor count alone: a count of 0 processors gives 1, and a
// count above the limit gives the limit.
unsigned jobsToRun(unsigned asked, unsigned processors) {
  if (asked != 0) return asked;
  return std::clamp(processors, 1u, defaultJobsLimit);
}

CommandChoice parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandChoice choice;
  // Has to be declared after `choice`, as its options hold references into it.
  Parser parser(choice);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    // CLI11 reports requests for help and version by throwing too, and both types derive from
    // ParseError, so their handlers must stand before the general one or they would end as usage
    // errors.
    parser.app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    choice.action = CommandAction::showHelp;
    // Once a subcommand has been entered, app.help() gives the help of that subcommand, so one
    // call serves both forms.
    choice.message = parser.app.help();
    if (!choice.message.ends_with('\n')) choice.message += '\n';
    return choice;
  } catch (const CLI::CallForVersion& version) {
    choice.action = CommandAction::showVersion;
    choice.message = std::string(version.what()) + "\n";
    return choice;
  } catch (const CLI::ParseError& error) {
    choice.action = CommandAction::usageError;
    std::string what = plainWords(error);
    // CLI11's text may span several lines; the error is folded into one.
    std::replace(what.begin(), what.end(), '\n', ' ');
    choice.message = "dirlume: " + what + "; try '" + parser.chosenCommand() + " --help'\n";
    return choice;
  }
  // With no subcommand none of these holds, and the action keeps the value CommandChoice starts
  // with.
  if (parser.convert->parsed()) choice.action = CommandAction::convert;
  if (parser.build->parsed()) choice.action = CommandAction::build;
  if (parser.serve->parsed()) choice.action = CommandAction::serve;
  if (parser.init->parsed()) choice.action = CommandAction::init;
  return choice;
}

// Cuts the usage line out of CLI11's help text. The parser is built just for that and never
// parses, so `unused` receives no values. The name must be that of a subcommand added in Parser,
// as get_subcommand throws on any other.
std::string usageOf(std::string_view subcommand) {
  CommandChoice unused;
  Parser parser(unused);
  const std::string help = parser.app.get_subcommand(std::string(subcommand))->help();
  constexpr std::string_view start = "Usage: ";
  const std::size_t at = help.find(start);
  if (at == std::string::npos) return "dirlume " + std::string(subcommand);
  const std::size_t from = at + start.size();
  // If no line end follows, find gives npos, the count is huge, and substr takes everything to the
  // end.
  std::string line = help.substr(from, help.find('\n', from) - from);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // A subcommand's usage names the subcommand alone.
  constexpr std::string_view program = "dirlume ";
  // "convert [OPTIONS] LISTING" gets the program's name put in front, while a line that already
  // starts with it is left alone, so the name is not doubled.
  return line.starts_with(program) ? line : std::string(program) + line;
}

}  // namespace dirlume

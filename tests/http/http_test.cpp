// The preview server's own rules, in memory: which file a request's target
// names (and which it may not), the type each file is sent with, and the
// reload script added to a page.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "http/content_types.h"
#include "http/reload_script.h"
#include "http/request_target.h"

namespace dirlume {
namespace {

// Each row gives the target as a request sends it, then the path and the folder flag it must
// yield. A closing slash is told by the flag alone and is not kept in the path, so "/pics/" gives
// "pics" and true. What follows a question mark is cut off, and percent escapes are decoded: "%75"
// is the letter u, so "/%75tils.html" names the same file as "/utils.html".
TEST(TargetPath, NamesTheFileOrFolderInsideTheServedFolder) {
  struct Case {
    const char* target;
    const char* relative;
    bool folder;
  };
  const Case cases[] = {
      {"/", "", true},
      {"/utils.html", "utils.html", false},
      {"/utils.html?x=1#top", "utils.html", false},
      {"/pics/", "pics", true},
      {"/pics/paper.gif", "pics/paper.gif", false},
      {"/new%20files.html", "new files.html", false},
      {"/%75tils.html", "utils.html", false},
      {"/a..b.html", "a..b.html", false},  // dots inside a name are a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::optional<TargetPath> path = targetPath(c.target);
    // Stops the test before the lines below read through an empty optional.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->relative, c.relative);
    EXPECT_EQ(path->folder, c.folder);
  }
}

TEST(TargetPath, RefusesEveryWayOutAndEveryHiddenOrMalformedName) {
  // The rows go by kind: targets that don't begin with a slash, dot segments, the same dots and
  // slashes as escapes in either letter case (%2e is a dot, %2f a slash), backslashes plain and
  // escaped, names with a leading dot, control bytes, escapes cut short or not hexadecimal, and
  // empty segments. A new rule needs its plain and its escaped form here.
  const char* refused[] = {
      "",  "utils.html", "http://127.0.0.1/utils.html", "*",
      "/..", "/../site.toml", "/pics/../../site.toml", "/./utils.html", "/.",
      "/%2e%2e/site.toml", "/%2E%2E/site.toml", "/.%2e/site.toml", "/%2e./site.toml", "/%2e",
      "/..%2fsite.toml", "/..%2Fsite.toml", "/pics%2f..%2f..%2fsite.toml", "/%2f%2fetc%2fpasswd",
      "/..\\site.toml", "/..%5csite.toml", "/pics\\paper.gif",
      "/.dirlume-state", "/.dirlume.lock", "/pics/.hidden",
      "/utils%00.html", "/utils%0a.html", "/utils%7f.html",
      "/%", "/%2", "/%zz.html", "/utils.html%",
      "/pics//paper.gif", "//", "/pics//",
  };
  for (const char* target : refused) {
    SCOPED_TRACE(target);
    // A bad target gives no path at all, not one with the bad part taken out.
    EXPECT_EQ(targetPath(target), std::nullopt);
  }
}

TEST(ContentTypes, ChosenByTheNameWithTheFeedByItsOwnName) {
  struct Case {
    const char* name;
    const char* type;
  };
  // Endings count in either letter case, as OLD.HTM and logo.PNG show. The charset passed in is
  // added to the HTML, script, style and plain text types only, and a name with an unknown ending
  // or none is sent as bare bytes.
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"OLD.HTM", "text/html; charset=utf-8"},
      {"new.xml", "application/atom+xml"},
      {"feed.atom", "application/atom+xml"},
      {"other.xml", "application/xml"},
      {"utils.json", "application/json"},
      {"site.json", "application/json"},
      {"page.js", "text/javascript; charset=utf-8"},
      {"page.css", "text/css; charset=utf-8"},
      {"paper.gif", "image/gif"},
      {"logo.PNG", "image/png"},
      {"photo.jpg", "image/jpeg"},
      {"photo.jpeg", "image/jpeg"},
      {"icon.svg", "image/svg+xml"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"readme.txt", "text/plain; charset=utf-8"},
      {"archive.zip", "application/octet-stream"},
      {"noending", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the feed.atom row has that name as its feed; for the others it is new.xml, so other.xml
    // shows what an XML file that is not the feed gets.
    const std::string feed = std::string(c.name) == "feed.atom" ? "feed.atom" : "new.xml";
    EXPECT_EQ(contentTypeOf(c.name, feed, "utf-8"), c.type);
  }
  EXPECT_EQ(contentTypeOf("new.xml", "", "utf-8"), "application/xml");
}

TEST(ContentTypes, APageIsSentInTheCharsetItDeclaresOrWhatBrowsersTakeOtherwise) {
  struct Case {
    const char* page;
    const char* charset;
  };
  // The declaration is found in double quotes, in single quotes or inside a CONTENT value, and its
  // name comes back in lower case: ISO-8859-1 gives iso-8859-1.
  const Case cases[] = {
      {"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", "utf-8"},
      {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">", "iso-8859-1"},
      {"<html><head><meta charset='cp866'>", "cp866"},
      {"<HTML><HEAD><TITLE>Files</TITLE></HEAD>", "windows-1252"},
      // Words in the text are not a declaration.
      {"<html><body><p>charset=koi8-r</p>", "windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(declaredCharset(c.page), c.charset);
  }
  // Only the first bytes are looked at, as a browser looks.
  EXPECT_EQ(declaredCharset("<html>" + std::string(2000, ' ') + "<meta charset=\"utf-8\">"), "windows-1252");
}

TEST(ReloadScript, StandsBeforeTheLastBodyEndOrAtTheEnd) {
  const std::string script = reloadScript(7);
  EXPECT_NE(script.find("const v=\"7\""), std::string::npos);
  EXPECT_NE(script.find(std::string(buildVersionPath)), std::string::npos);
  EXPECT_TRUE(script.starts_with("<script>"));
  EXPECT_TRUE(script.ends_with("</script>\n"));

  // The closing body tag is matched in either letter case, and the last one counts: in the second
  // text the script goes before "</Body>", not before the earlier "</BODY>".
  EXPECT_EQ(withReloadScript("<p>a</p></body></html>\n", 7), "<p>a</p>" + script + "</body></html>\n");
  EXPECT_EQ(withReloadScript("<P>a</BODY>x</Body>\n", 7), "<P>a</BODY>x" + script + "</Body>\n");
  EXPECT_EQ(withReloadScript("<TABLE></TABLE>", 7), "<TABLE></TABLE>" + script);
}

}  // namespace
}  // namespace dirlume

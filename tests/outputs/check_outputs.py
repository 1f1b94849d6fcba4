#!/usr/bin/python3
"""What's new, read by real clients: a board whose files are dated around
the edges of the new-files window is built with the real program, and its
feed is read by feedparser and xmllint, its JSON lists checked against the
schema with jsonschema and their counts against the listings, and its
OpenSearch description read by an XML parser as a browser reads it. Then a
board with nothing new: the page says so and the feed is valid with no
entries.

usage: check_outputs.py DIRLUME SOURCE_DIR
"""
import datetime
import html.parser
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

try:
    import feedparser
    import jsonschema
except ImportError as missing:
    # CTest counts this exit status as skipped.
    print(f"skipped: {missing.name} is not installed (Debian: python3-feedparser, python3-jsonschema)")
    sys.exit(77)

DIRLUME = sys.argv[1] if len(sys.argv) > 1 else "dirlume"
SOURCE = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ".")
SCHEMA = json.loads((SOURCE / "docs" / "dirlume.schema.json").read_text())
TODAY = datetime.date.today()
NEW_DAYS = 30


def listing_date(day):
    return day.strftime("%m-%d-%y")


def file_line(name, size, date, text):
    return f"{name:<12} {size:>8}  {date:<8} {text}\r\n"


def build(board, *arguments):
    return subprocess.run([DIRLUME, "build", "board.toml", *arguments], cwd=board, capture_output=True, text=True)


class NewFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        board = pathlib.Path(cls.scratch.name)
        cls.board = board
        # Files on both sides of each edge of the window, and of the year-80 one.
        cls.utils = [
            ("TODAY.ZIP", 100, listing_date(TODAY), "Uploaded @X1Ftoday@X07 @MORE@"),
            ("EDGE.ZIP", 200, listing_date(TODAY - datetime.timedelta(days=NEW_DAYS)), "Exactly 30 days ago"),
            ("OLDER.ZIP", 300, listing_date(TODAY - datetime.timedelta(days=NEW_DAYS + 1)), "A day too old"),
            ("TOMORROW.ZIP", 400, listing_date(TODAY + datetime.timedelta(days=1)), "Dated tomorrow"),
            ("Y2079.ZIP", 500, "12-31-79", "Read as 2079"),
            ("Y1980.ZIP", 600, "01-01-80", "Read as 1980"),
            ("GONE.ZIP", 0, "OFF-LINE", "Not on the disk"),
        ]
        text = "Utilities of the board\r\n"
        for name, size, date, description in cls.utils:
            text += file_line(name, size, date, description)
        text += "                               | a second line of the last\r\n"
        (board / "utils.lst").write_bytes(text.encode("cp437"))
        week = TODAY - datetime.timedelta(days=7)
        games = "Games\r\n" + file_line("A&B <1>.ZIP", 2048, listing_date(week), "Caf\x82 & <b>bold</b>")
        (board / "games.lst").write_bytes(games.encode("latin-1"))
        (board / "board.toml").write_text(
            'title = "Lantern & Co"\noutput = "www"\nlink_prefix = "files/{name}/"\nheader_lines = 1\n'
            'base_url = "https://bbs.example.org/www/"\nformat = "modern"\n'
            '[[area]]\nname = "utils"\ntitle = "Utilities"\nlisting = "utils.lst"\n'
            '[[area]]\nname = "games"\ntitle = "Games"\nlisting = "games.lst"\n')
        cls.built = build(board, "--verbose")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def www(self, name):
        return self.board / "www" / name

    def test_build_succeeds_and_writes_every_file(self):
        self.assertEqual(self.built.returncode, 0, self.built.stderr)
        for name in ("utils.json", "games.json", "site.json", "new.html", "new.xml", "index.html"):
            self.assertTrue(self.www(name).exists(), name)

    def test_feed_is_well_formed_and_read_by_a_feed_reader(self):
        subprocess.run(["xmllint", "--noout", str(self.www("new.xml"))], check=True)
        feed = feedparser.parse(str(self.www("new.xml")))
        self.assertFalse(feed.bozo, feed.get("bozo_exception"))
        self.assertEqual(feed.version, "atom10")
        titles = [entry.title for entry in feed.entries]
        self.assertEqual(titles, ["TODAY.ZIP", "A&B <1>.ZIP", "EDGE.ZIP"])
        first = feed.entries[0]
        self.assertEqual(first.link, "https://bbs.example.org/www/files/utils/today.zip")
        self.assertEqual(first.summary, "Uploaded today")
        self.assertTrue(first.id.startswith("tag:bbs.example.org,"), first.id)
        self.assertEqual(feed.entries[1].link, "https://bbs.example.org/www/files/games/a%26b%20%3C1%3E.zip")
        self.assertEqual(feed.entries[1].summary, "Café & <b>bold</b>")
        self.assertEqual(len({entry.id for entry in feed.entries}), 3, "ids are one per file")

    def test_ids_stay_the_same_from_build_to_build(self):
        before = [entry.id for entry in feedparser.parse(str(self.www("new.xml"))).entries]
        self.assertEqual(build(self.board, "--force").returncode, 0)
        after = [entry.id for entry in feedparser.parse(str(self.www("new.xml"))).entries]
        self.assertEqual(before, after)

    def test_json_lists_match_the_schema_and_the_listings(self):
        utils = json.loads(self.www("utils.json").read_text())
        games = json.loads(self.www("games.json").read_text())
        site = json.loads(self.www("site.json").read_text())
        for document in (utils, games, site):
            jsonschema.validate(document, SCHEMA)
        self.assertEqual(utils["count"], len(self.utils))
        self.assertEqual([f["name"] for f in utils["files"]], [name for name, *_ in self.utils])
        self.assertEqual(utils["bytes"], sum(size for _, size, *_ in self.utils))
        dates = {f["name"]: f["date"] for f in utils["files"]}
        self.assertEqual(dates["Y2079.ZIP"], "2079-12-31")
        self.assertEqual(dates["Y1980.ZIP"], "1980-01-01")
        gone = utils["files"][-1]
        self.assertEqual((gone["offline"], gone["link"], gone["date"]), (True, None, None))
        self.assertEqual(gone["description"], ["Not on the disk", "a second line of the last"])
        self.assertEqual(games["files"][0]["description"], ["Café & <b>bold</b>"])
        self.assertEqual([a["count"] for a in site["areas"]], [utils["count"], games["count"]])
        self.assertEqual([a["json"] for a in site["areas"]], ["utils.json", "games.json"])
        for area in site["areas"]:
            self.assertTrue(self.www(area["json"]).exists())

    def test_new_files_page_and_index(self):
        page = self.www("new.html").read_text()
        for name in ("TODAY.ZIP", "EDGE.ZIP", "A&amp;B &lt;1&gt;.ZIP"):
            self.assertIn(name, page)
        for name in ("OLDER.ZIP", "TOMORROW.ZIP", "Y2079.ZIP", "Y1980.ZIP"):
            self.assertNotIn(name, page)
        self.assertLess(page.index("TODAY.ZIP"), page.index("EDGE.ZIP"), "newest first")
        self.assertIn('<a href="new.html">3 new files</a> in the last 30 days', self.www("index.html").read_text())

    def test_convert_writes_the_same_list_for_one_listing(self):
        subprocess.run([DIRLUME, "convert", "utils.lst", "-o", "one.json", "--title", "Utilities", "--link-prefix",
                        "files/utils/", "--back-text", "b", "--back-link", "i", "--header-lines", "1", "--format",
                        "json"], cwd=self.board, check=True)
        one = json.loads((self.board / "one.json").read_text())
        jsonschema.validate(one, SCHEMA)
        utils = json.loads(self.www("utils.json").read_text())
        # A listing converted alone has no page whose rows a permalink could open.
        self.assertNotIn("permalink", one["files"][0])
        beside_page = [{k: v for k, v in f.items() if k != "permalink"} for f in utils["files"]]
        self.assertEqual(one["files"], beside_page)

    def test_every_file_has_the_permalink_of_its_row(self):
        page = self.www("games.html").read_text()
        for area in ("utils", "games"):
            for file in json.loads(self.www(f"{area}.json").read_text())["files"]:
                link, anchor = file["permalink"].split("#")
                self.assertEqual(link, f"{area}.html")
                self.assertRegex(anchor, r"^f-[A-Za-z0-9._~-]+$")
        self.assertIn('<tr id="f-A_26B_20_3C1_3E.ZIP">', page)

    def test_opensearch_description_read_by_an_xml_parser(self):
        subprocess.run(["xmllint", "--noout", str(self.www("opensearch.xml"))], check=True)
        namespace = {"os": "http://a9.com/-/spec/opensearch/1.1/"}
        root = ElementTree.parse(self.www("opensearch.xml")).getroot()
        self.assertEqual(root.tag, "{http://a9.com/-/spec/opensearch/1.1/}OpenSearchDescription")
        short = root.find("os:ShortName", namespace).text
        self.assertEqual(short, "Lantern & Co")
        self.assertLessEqual(len(short), 16)
        self.assertTrue(root.find("os:Description", namespace).text)
        urls = root.findall("os:Url", namespace)
        self.assertEqual([url.get("type") for url in urls], ["text/html"])
        template = urls[0].get("template")
        self.assertEqual(template, "https://bbs.example.org/www/search.html?q={searchTerms}")
        # A browser puts the words in, percent-encoded; the page reads them back.
        words = "café & <b> #1%?"
        address = urllib.parse.urlsplit(template.replace("{searchTerms}", urllib.parse.quote(words)))
        self.assertEqual(address.path, "/www/search.html")
        self.assertEqual(urllib.parse.parse_qs(address.query)["q"], [words])

    def test_every_page_links_the_description_from_its_head(self):
        class HeadLinks(html.parser.HTMLParser):
            def __init__(self):
                super().__init__()
                self.links = []
                self.in_head = False

            def handle_starttag(self, tag, attributes):
                if tag == "head":
                    self.in_head = True
                elif tag == "link" and self.in_head:
                    self.links.append(dict(attributes))

            def handle_endtag(self, tag):
                if tag == "head":
                    self.in_head = False

        for name in ("index.html", "new.html", "utils.html", "games.html", "search.html"):
            with self.subTest(name):
                parser = HeadLinks()
                parser.feed(self.www(name).read_text())
                found = [link for link in parser.links if link.get("rel") == "search"]
                self.assertEqual(len(found), 1)
                self.assertEqual(found[0]["type"], "application/opensearchdescription+xml")
                self.assertEqual(found[0]["href"], "opensearch.xml")
                self.assertEqual(found[0]["title"], "Lantern & Co")


class HostileListings(unittest.TestCase):
    """The browser tests' hostile listings (every byte, broken codes, odd
    names) as JSON lists: always valid JSON of the schema's shape."""

    def test_every_fixture_gives_a_valid_list(self):
        fixtures = sorted((SOURCE / "tests" / "browser" / "fixtures").glob("*.lst"))
        self.assertTrue(fixtures, "the fixtures are there")
        with tempfile.TemporaryDirectory() as scratch:
            for fixture in fixtures:
                with self.subTest(fixture.name):
                    out = pathlib.Path(scratch) / (fixture.stem + ".json")
                    subprocess.run([DIRLUME, "convert", str(fixture), "-o", str(out), "--title", "T <&>",
                                    "--link-prefix", "files/a b?c=1&d/", "--back-text", "b", "--back-link", "i",
                                    "--header-lines", "3", "--format", "json"], check=True)
                    document = json.loads(out.read_bytes().decode("utf-8"))
                    jsonschema.validate(document, SCHEMA)
                    self.assertEqual(document["count"], len(document["files"]))
                    for file in document["files"]:
                        if file["link"] is not None:
                            self.assertTrue(file["link"].startswith("files/a%20b?c=1&d/"), file["link"])
                            self.assertNotRegex(file["link"], r"[\s\"<>\\]")


def forbidden_characters(text):
    """The characters of `text` that HTML and XML forbid: the controls but
    tab, line feed and carriage return, and the noncharacters."""
    def forbidden(c):
        code = ord(c)
        return ((code < 0x20 and c not in "\t\n\r") or 0x7F <= code <= 0x9F or 0xFDD0 <= code <= 0xFDEF
                or (code & 0xFFFE) == 0xFFFE)
    return sorted({f"U+{ord(c):04X}" for c in text if forbidden(c)})


class ForbiddenCharacters(unittest.TestCase):
    """Listings that hold what HTML and XML forbid (U+FFFF, U+FFFE, U+0085,
    U+0000, C1 bytes of ISO 8859-1) under hostile page names: every page,
    the feed and the lists hold U+FFFD in their place, and xmllint and
    feedparser read the feed; a site file that holds one is refused where it
    stands, before anything is written."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        board = pathlib.Path(cls.scratch.name)
        cls.board = board
        today = listing_date(TODAY)
        utf8 = ("Forbidden\r\n".encode() +
                file_line("A\uffffB.ZIP", 1, today, "one \uffff two \ufffe three \x85 four").encode("utf-8",
                                                                                                   "surrogatepass") +
                file_line("NUL.ZIP", 2, today, "nul \x00 here \U0010ffff end").encode("utf-8"))
        (board / "utf8.lst").write_bytes(utf8)
        (board / "latin.lst").write_bytes(
            b"Latin\r\n" + file_line("C1.ZIP", 3, today, "next \x85 and \x9f line").encode("latin-1"))
        (board / "board.toml").write_text(
            'title = "Lantern"\noutput = "www"\nlink_prefix = "files/{name}/"\nheader_lines = 1\n'
            'base_url = "https://bbs.example.org/www/"\nformat = "modern"\nnew_page = "new#1.html"\n'
            'feed = "a:new.xml"\n'
            '[[area]]\nname = "utf8"\ntitle = "UTF-8"\nlisting = "utf8.lst"\ncharset = "utf-8"\n'
            'page = "javascript:alert(document.domain)"\n'
            '[[area]]\nname = "latin"\ntitle = "Latin"\nlisting = "latin.lst"\ncharset = "iso-8859-1"\n'
            'page = "a:1.html"\n')
        cls.built = build(board)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_no_output_holds_a_forbidden_character(self):
        self.assertEqual(self.built.returncode, 0, self.built.stderr)
        www = self.board / "www"
        written = sorted(path for path in www.rglob("*") if path.is_file())
        self.assertEqual([path.name for path in written if path.parent == www and not path.name.startswith(".")],
                         ["a:1.html", "a:new.xml", "index.html", "javascript:alert(document.domain)", "latin.json",
                          "new#1.html", "opensearch.xml", "search.html", "site.json", "utf8.json"])
        self.assertTrue(any(path.parent == www / "search" for path in written), "the search's index")
        for path in written:
            if path.name.startswith("."):
                continue
            with self.subTest(path.name):
                text = path.read_bytes().decode("utf-8")
                self.assertEqual(forbidden_characters(text), [])
                if path.suffix == ".json":
                    document = json.loads(text)
                    jsonschema.validate(document, SCHEMA)
                    self.assertEqual(forbidden_characters(json.dumps(document, ensure_ascii=False)), [])
        utils = json.loads((self.board / "www" / "utf8.json").read_text())
        self.assertEqual(utils["files"][0]["name"], "A\ufffdB.ZIP")
        self.assertEqual(utils["files"][0]["description"], ["one \ufffd two \ufffd three \ufffd four"])

    def test_the_feed_is_valid_and_links_the_pages_by_their_names(self):
        feed_path = self.board / "www" / "a:new.xml"
        subprocess.run(["xmllint", "--noout", str(feed_path)], check=True)
        feed = feedparser.parse(feed_path.read_bytes())
        self.assertFalse(feed.bozo, feed.get("bozo_exception"))
        self.assertEqual(sorted(entry.title for entry in feed.entries), ["A\ufffdB.ZIP", "C1.ZIP", "NUL.ZIP"])
        links = {link.rel: link.href for link in feed.feed.links}
        self.assertEqual(links["alternate"], "https://bbs.example.org/www/new%231.html")
        self.assertEqual(links["self"], "https://bbs.example.org/www/a%3Anew.xml")

    def test_a_site_text_that_holds_one_is_refused_where_it_stands(self):
        for title, character in (("T \\uFFFF", "U+FFFF"), ("T \\uFFFE", "U+FFFE"), ("T \\u0085", "U+0085"),
                                 ("T \\u0000", "U+0000")):
            with self.subTest(character), tempfile.TemporaryDirectory() as scratch:
                board = pathlib.Path(scratch)
                (board / "old.lst").write_text("Old\r\n" + file_line("OLD.ZIP", 1, "01-15-96", "Long ago"))
                (board / "board.toml").write_text(
                    'output = "www"\nlink_prefix = "f/"\nbase_url = "http://quiet.example/"\n'
                    f'title = "{title}"\n[[area]]\nname = "old"\ntitle = "Old"\nlisting = "old.lst"\n')
                run = build(board)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(f'board.toml:4:9: "title" must be a string without {character}', run.stderr)
                self.assertFalse((board / "www").exists())


class NothingNew(unittest.TestCase):
    def test_page_says_so_and_the_feed_is_valid_and_empty(self):
        with tempfile.TemporaryDirectory() as scratch:
            board = pathlib.Path(scratch)
            (board / "old.lst").write_text("Old\r\n" + file_line("OLD.ZIP", 1, "01-15-96", "Long ago"))
            (board / "board.toml").write_text(
                'title = "Quiet"\noutput = "www"\nlink_prefix = "f/"\nheader_lines = 1\n'
                'base_url = "http://quiet.example/"\n[[area]]\nname = "old"\ntitle = "Old"\nlisting = "old.lst"\n')
            run = build(board)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("Nothing new in the last 30 days", (board / "www" / "new.html").read_text())
            subprocess.run(["xmllint", "--noout", str(board / "www" / "new.xml")], check=True)
            feed = feedparser.parse(str(board / "www" / "new.xml"))
            self.assertFalse(feed.bozo, feed.get("bozo_exception"))
            self.assertEqual(feed.entries, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

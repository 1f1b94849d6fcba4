// The modern pages' layout in headless Chromium: at 360 and 1280 px no name,
// size, date or column head broken inside a word, the description under the
// name when the row cannot hold both and beside it when it can, no column
// wider than its texts need; the print form; and the @X colours against the
// page in the light and the dark scheme.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fileLine, secondaryLine } from './fixtures/fixtures.mjs';
import { convertExample, convertListing, dirlumeBinary, launchBrowser, openPage, scratchDir } from './lib/pages.mjs';

// A listing with the longest texts of each column: a name of twelve
// characters, a name with blanks, "1000 bytes", a size in MB, OFF-LINE and
// DELETED, a heading, a long description, and a secondary line.
const widthsListing = [
  'Widths of every column',
  '',
  fileLine('MODEMCHK.ZIP', 1000, '03-14-96', 'Checks modem init strings & result codes'),
  fileLine('QWKPACK.ARJ', 112840, '11-02-95', 'Offline mail packer for QWK bundles, with a description long enough to wrap on any screen narrower than a wide one'),
  secondaryLine('Second line of the packer'),
  '--- Modems and terminals ---',
  fileLine('TELIX351.ZIP', 1023, 'OFF-LINE', 'Telix 3.51 terminal'),
  fileLine('A B C D.E F', 999_999_999, '12-24-95', 'Spaces in the name'),
  fileLine('ERASED.ZIP', 4000, 'DELETED', 'Deleted'),
].join('\r\n') + '\r\n';

// Every @X colour on the page's background, each in a span of its own word,
// @X07 among them; one with a background of its own; and the same codes in
// the banner, a text-mode screen of its own.
const digits = '0123456789ABCDEF';
const colourWord = (digit) => `colour${digit}`;
const colourListing = [
  `@X1F Banner @X07 grey @X0E yellow @X07`,
  '',
  fileLine('COLOURS.ZIP', 100, '01-15-96', [...digits.slice(1)].map((d) => `@X0${d}${colourWord(d)}`).join(' ') + '@X07 after'),
  fileLine('OWN.ZIP', 100, '01-15-96', '@X1Fown background@X07'),
].join('\r\n') + '\r\n';

// A board with an area title longer than any of the others, whose new-files
// page has a file of 1000 bytes with a name of twelve characters.
function buildBoard() {
  const board = path.join(scratchDir(), 'layout-board');
  mkdirSync(board, { recursive: true });
  const two = (n) => String(n).padStart(2, '0');
  const today = new Date();
  const date = `${two(today.getMonth() + 1)}-${two(today.getDate())}-${two(today.getFullYear() % 100)}`;
  writeFileSync(path.join(board, 'a.lst'), `Area\r\n${fileLine('MODEMCHK.ZIP', 1000, date, 'Arrived today, with a description long enough to wrap where the row is narrow')}\r\n`);
  writeFileSync(path.join(board, 'b.lst'), `Area\r\n${fileLine('OLDER.ARJ', 52000, '01-15-96', 'Long ago')}\r\n`);
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"', 'header_lines = 1',
    'base_url = "https://bbs.example.org/"',
    '[[area]]', 'name = "a"', 'title = "Communications programs"', 'listing = "a.lst"',
    'description = "Terminals, mail readers and the doors that go with them"',
    '[[area]]', 'name = "b"', 'title = "Games"', 'listing = "b.lst"', 'description = "Doors"', '',
  ].join('\n'));
  execFileSync(dirlumeBinary(), ['build', 'board.toml'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 });
  return { index: path.join(board, 'www/index.html'), newFiles: path.join(board, 'www/new.html') };
}

function writeListing(name, text) {
  const file = path.join(scratchDir(), name);
  writeFileSync(file, text, 'latin1');
  return file;
}

const options = { linkPrefix: 'files/', backText: 'Back', backLink: 'index.html', headerLines: 2 };

let browser;
const pages = {};
before(async () => {
  pages.widths = convertListing(writeListing('widths.lst', widthsListing), { ...options, title: 'Widths' }, 'widths.html');
  pages.colours = convertListing(writeListing('palette.lst', colourListing), { ...options, title: 'Colours' }, 'palette.html');
  pages.example = convertExample();
  const board = buildBoard();
  pages.index = board.index;
  pages.newFiles = board.newFiles;
  browser = await launchBrowser();
});
after(async () => browser?.close());

async function withPage(page, settings, body) {
  const tab = await openPage(browser, page, settings);
  try {
    await body(tab);
    assert.deepEqual(tab.failures.map(String), [], 'no script error and no failed request');
  } finally {
    await tab.close();
  }
}

// The words of the cells that `selector` finds that do not sit on one line:
// each word's text as a range, whose line boxes all share one line unless
// the word was broken.
const brokenWords = (tab, selector) =>
  tab.$$eval(selector, (cells) => {
    const broken = [];
    for (const cell of cells) {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const word of node.data.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, word.index);
          range.setEnd(node, word.index + word[0].length);
          const lines = new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.bottom)));
          if (lines.size > 1) broken.push(`${cell.className}: ${word[0]}`);
        }
      }
    }
    return broken;
  });

// The cells that `selector` finds whose whole text does not sit on one line.
const wrappedCells = (tab, selector) =>
  tab.$$eval(selector, (cells) =>
    cells.filter((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return new Set([...range.getClientRects()].filter((box) => box.width > 0).map((box) => Math.round(box.bottom))).size > 1;
    }).map((cell) => cell.textContent.trim()));

// Each file row's name and description cell boxes.
const rowBoxes = (tab) =>
  tab.$$eval('main table tbody tr:not(.heading)', (rows) =>
    rows.map((row) => {
      const box = (cell) => { const r = cell.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, width: r.width }; };
      return { name: box(row.querySelector('.name')), desc: box(row.querySelector('.desc')), row: box(row) };
    }));

const boardPages = ['index', 'newFiles'];
const allPages = ['widths', 'example', ...boardPages];
// What is to keep its words whole: names, sizes, dates, counts, area titles
// and the column heads.
const wholeWords = 'main table tbody td.name, td.size, td.date, td.files, td.area, main table thead th';

describe('narrow and wide screens', () => {
  for (const width of [360, 1280]) {
    for (const page of allPages) {
      test(`${page} at ${width} px: no name, size, date or head broken inside a word, sizes and dates on one line, no sideways scroll`, async () => {
        await withPage(pages[page], { width, height: 800 }, async (tab) => {
          assert.deepEqual(await brokenWords(tab, wholeWords), []);
          assert.deepEqual(await wrappedCells(tab, 'td.size, td.date, td.files'), []);
          const overflow = await tab.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
          assert.ok(overflow <= 0, `the page scrolls ${overflow} px sideways`);
          // Sorted, the heads carry the sort's mark too.
          await tab.click('main table thead th.size button');
          await tab.click('main table thead th.size button');
          assert.deepEqual(await brokenWords(tab, 'main table thead th'), []);
        });
      });
    }
  }

  for (const page of allPages) {
    test(`${page}: the description under the name at 360 px, with the row's width, and beside it at 1280 px`, async () => {
      await withPage(pages[page], { width: 360, height: 800 }, async (tab) => {
        for (const { name, desc, row } of await rowBoxes(tab)) {
          assert.ok(desc.top >= name.bottom - 1, `description at ${desc.top}, the name ends at ${name.bottom}`);
          assert.ok(desc.width >= 0.95 * row.width, `description ${desc.width} px of a row of ${row.width} px`);
        }
      });
      await withPage(pages[page], { width: 1280, height: 800 }, async (tab) => {
        for (const { name, desc, row } of await rowBoxes(tab)) {
          assert.ok(Math.abs(desc.top - name.top) < 1, `description at ${desc.top}, the name at ${name.top}`);
          assert.ok(desc.width >= 0.4 * row.width, `description ${desc.width} px of a row of ${row.width} px`);
        }
      });
    });
  }

  // The columns of names, sizes and dates are made for the longest text of
  // their kind (twelve characters, "1000 bytes", "OFF-LINE"), which these
  // pages hold or come close to; a board page's column of area titles for
  // its widest title.
  for (const page of allPages) {
    test(`${page} at 1280 px: no column wider than its widest text needs`, async () => {
      await withPage(pages[page], { width: 1280, height: 800 }, async (tab) => {
        const columns = await tab.evaluate(() => {
          // The widest line of the element's text, from its text's line boxes
          // (not its elements': a head's button is as wide as the head).
          const textWidth = (element) => {
            const lines = new Map();
            const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              const range = document.createRange();
              range.selectNodeContents(node);
              for (const box of range.getClientRects()) {
                const line = lines.get(Math.round(box.bottom)) ?? { left: box.left, right: box.right };
                lines.set(Math.round(box.bottom), { left: Math.min(line.left, box.left), right: Math.max(line.right, box.right) });
              }
            }
            return Math.max(0, ...[...lines.values()].map((line) => line.right - line.left));
          };
          const table = document.querySelector('main table');
          return [...table.tHead.rows[0].cells].filter((head) => !head.classList.contains('desc')).map((head) => {
            const cells = [...table.querySelectorAll(`tbody td.${head.classList[0]}`)];
            const style = getComputedStyle(head);
            const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
            return {
              column: head.classList[0],
              width: head.getBoundingClientRect().width,
              needs: Math.max(textWidth(head), ...cells.map(textWidth)) + padding,
              em: parseFloat(getComputedStyle(cells[0] ?? head).fontSize),
            };
          });
        });
        for (const { column, width, needs, em } of columns) {
          // Room for the sort's mark, which a sorted head adds.
          assert.ok(width <= needs + 1.5 * em, `${column}: ${width} px wide, its texts need ${needs} px`);
        }
      });
    });
  }
});

describe('print', () => {
  test('a table whose head repeats on every sheet, the banner black on white, no search field', async () => {
    await withPage(pages.colours, {}, async (tab) => {
      await tab.emulateMediaType('print');
      const printed = await tab.evaluate(() => {
        const display = (selector) => getComputedStyle(document.querySelector(selector)).display;
        const banner = document.querySelector('pre.banner');
        const colours = (element) => ({ color: getComputedStyle(element).color, background: getComputedStyle(element).backgroundColor });
        return {
          table: display('main table'),
          head: display('main table thead'),
          body: display('main table tbody'),
          row: display('main table tbody tr'),
          cell: display('main table tbody td'),
          filter: display('.filter'),
          banner: colours(banner),
          bannerSpans: [...banner.querySelectorAll('span')].map(colours),
          ownBackground: colours(document.querySelector('td.desc span.bg1')),
        };
      });
      assert.deepEqual(
        { table: printed.table, head: printed.head, body: printed.body, row: printed.row, cell: printed.cell, filter: printed.filter },
        { table: 'table', head: 'table-header-group', body: 'table-row-group', row: 'table-row', cell: 'table-cell', filter: 'none' });
      const clear = ['rgba(0, 0, 0, 0)', 'rgb(255, 255, 255)'];
      for (const { color, background } of [printed.banner, ...printed.bannerSpans]) {
        assert.equal(color, 'rgb(0, 0, 0)', 'banner text black');
        assert.ok(clear.includes(background), `banner background ${background}`);
      }
      assert.ok(clear.includes(printed.ownBackground.background), 'a background of its own is not printed');
    });
  });
});

// The guidelines' contrast of two computed colours.
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

describe('colours', () => {
  for (const scheme of ['light', 'dark']) {
    test(`every @X colour stands out from the page, and @X07 is the page's own text, ${scheme} scheme`, async () => {
      await withPage(pages.colours, { scheme }, async (tab) => {
        const shown = await tab.evaluate(() => {
          const style = (element) => ({ color: getComputedStyle(element).color, background: getComputedStyle(element).backgroundColor });
          const words = {};
          for (const span of document.querySelectorAll('td.desc span')) words[span.textContent.trim()] = style(span);
          return {
            page: style(document.body),
            words,
            banner: [...document.querySelectorAll('pre.banner span')].map((span) => ({ text: span.textContent.trim(), ...style(span) })),
          };
        });
        for (const digit of digits.slice(1)) {
          const word = shown.words[`colour${digit}`];
          assert.ok(word, `a span for colour ${digit}`);
          assert.equal(word.background, 'rgba(0, 0, 0, 0)', `colour ${digit} on the page's background`);
          const ratio = contrast(word.color, shown.page.background);
          assert.ok(ratio >= 4.5, `colour ${digit}: ${word.color} on ${shown.page.background} is ${ratio.toFixed(2)}:1`);
        }
        assert.equal(shown.words.colour7.color, shown.page.color, '@X07 is the text colour of the page');
        // A background of its own keeps the listing's colours, in the banner too.
        assert.deepEqual(shown.words['own background'], { color: 'rgb(255, 255, 255)', background: 'rgb(0, 0, 170)' });
        const grey = shown.banner.find((span) => span.text === 'grey');
        assert.equal(grey.color, 'rgb(170, 170, 170)', 'in the banner @X07 is text-mode grey');
        assert.equal(shown.banner.find((span) => span.text === 'yellow').color, 'rgb(255, 255, 85)');
      });
    });
  }
});

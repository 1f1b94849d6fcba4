// The modern page in headless Chromium or Firefox (DIRLUME_BROWSER):
// sorting and what it tells, the filter and its count, links, code page 437
// glyphs, colours, the landmarks, the narrow screen and the page without
// scripts.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { decodeCp437, glyphs } from './lib/cp437.mjs';
import { byteRowCodes, filesOf, fixtures, headingsOf } from './fixtures/fixtures.mjs';
import { convertExample, convertFixture, launchBrowser, openPage, pageUrl } from './lib/pages.mjs';

const fixture = (file) => fixtures.find((f) => f.file === file);
const sorting = fixture('sorting.lst');
const names = fixture('names.lst');
const bytes = fixture('bytes.lst');
const colours = fixture('colours.lst');

let browser;
const pages = {};
before(async () => {
  for (const f of fixtures) pages[f.file] = convertFixture(f);
  pages.example = convertExample();
  browser = await launchBrowser();
});
after(async () => browser?.close());

async function withPage(page, options, body) {
  const tab = await openPage(browser, page, options);
  try {
    await body(tab);
    assert.deepEqual(tab.failures.map(String), [], 'no script error and no failed request');
  } finally {
    await tab.close();
  }
}

// ---- What the page shows ----

// The rows of the table body as shown: each one's kind, whether it is
// displayed, and its cells' text.
const tableRows = (tab) =>
  tab.$$eval('#files tbody tr', (rows) =>
    rows.map((row) => ({
      heading: row.classList.contains('heading'),
      shown: row.getClientRects().length > 0,
      cells: [...row.cells].map((cell) => cell.textContent.trim()),
    })),
  );
// The names of the file rows shown, top to bottom, in lower case (the page
// may show them lower-cased, as the links are).
const shownNames = async (tab) =>
  (await tableRows(tab)).filter((row) => row.shown && !row.heading).map((row) => row.cells[0].toLowerCase());
const shownHeadings = async (tab) => (await tableRows(tab)).filter((row) => row.shown && row.heading).length;
const ariaSorts = (tab) =>
  tab.$$eval('#files thead th', (cells) => Object.fromEntries(cells.map((th) => [th.className, th.getAttribute('aria-sort')])));

// ---- What the listing says ----

const lower = (text) => text.toLowerCase();
const fullYear = (yy) => (Number(yy) < 80 ? 2000 : 1900) + Number(yy);
const dateKey = (date) => (/^\d\d-\d\d-\d\d$/.test(date) ? `${fullYear(date.slice(6))}-${date.slice(0, 2)}-${date.slice(3, 5)}` : null);
const sizeKey = (size) => (size === '' ? null : Number(size));
const columns = {
  name: (file) => lower(file.name),
  size: (file) => sizeKey(file.size),
  date: (file) => dateKey(file.date),
  desc: (file) => lower(file.description),
};

// The files in the order of a column, ascending; files without a value
// (offline: no size, no date) after all others.
function expectedOrder(column) {
  const key = columns[column];
  const files = filesOf(sorting);
  const keyed = files.filter((file) => key(file) !== null);
  keyed.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
  return {
    ascending: keyed.map((file) => lower(file.name)),
    without: files.filter((file) => key(file) === null).map((file) => lower(file.name)),
  };
}

const sortWays = {
  click: (tab, column) => tab.click(`#files thead th.${column} button`),
  Enter: async (tab, column) => {
    await tab.focus(`#files thead th.${column} button`);
    await tab.keyboard.press('Enter');
  },
};

describe('sorting', () => {
  test('the fixture tells the orders apart', () => {
    // Each order differs from the listing order and from the plain
    // character order, so a sort that ignored the column's kind would fail.
    const listing = filesOf(sorting).map((file) => lower(file.name));
    for (const column of Object.keys(columns)) {
      const { ascending, without } = expectedOrder(column);
      assert.notDeepEqual([...ascending, ...without], listing, column);
    }
    const bytesAsText = filesOf(sorting).filter((f) => f.size !== '').map((f) => String(f.size)).sort();
    assert.notDeepEqual(bytesAsText.map(Number), [...bytesAsText.map(Number)].sort((a, b) => a - b));
    const descriptionsByCode = filesOf(sorting).map((f) => f.description).sort();
    assert.notDeepEqual(descriptionsByCode, [...descriptionsByCode].sort((a, b) => lower(a) < lower(b) ? -1 : 1));
  });

  for (const column of Object.keys(columns)) {
    for (const [way, activate] of Object.entries(sortWays)) {
      test(`${way} on the ${column} header sorts ascending, then descending, with aria-sort`, async () => {
        const { ascending, without } = expectedOrder(column);
        await withPage(pages['sorting.lst'], {}, async (tab) => {
          assert.deepEqual(Object.values(await ariaSorts(tab)).filter(Boolean), [], 'no aria-sort before sorting');
          assert.equal(await shownHeadings(tab), headingsOf(sorting).length, 'heading rows shown in listing order');

          await activate(tab, column);
          const sorts = await ariaSorts(tab);
          assert.equal(sorts[column], 'ascending');
          assert.deepEqual(Object.entries(sorts).filter(([name, value]) => name !== column && value !== null), [],
            'no other header has aria-sort');
          assert.deepEqual(await shownNames(tab), [...ascending, ...without]);
          assert.equal(await shownHeadings(tab), 0, 'heading rows hidden while sorted');

          await activate(tab, column);
          assert.equal((await ariaSorts(tab))[column], 'descending');
          const descending = (await shownNames(tab)).filter((name) => !without.includes(name));
          assert.deepEqual(descending, [...ascending].reverse());
          assert.equal((await shownNames(tab)).length, ascending.length + without.length, 'every file still shown');
          assert.equal(await shownHeadings(tab), 0, 'heading rows hidden while sorted');

          await activate(tab, column);
          assert.equal((await ariaSorts(tab))[column], 'ascending', 'a third time ascending again');
        });
      });
    }
  }

  test('a table without rows sorts again and again without an error', async () => {
    // The sorting fixture's page with its rows cut out: the script meets an
    // empty table body.
    const empty = pages['sorting.lst'].replace(/[.]html$/, '-empty.html');
    writeFileSync(empty, readFileSync(pages['sorting.lst'], 'utf8').replace(/<tbody>.*<\/tbody>/s, '<tbody></tbody>'));
    await withPage(empty, {}, async (tab) => {
      for (const column of ['name', 'name', 'size']) await sortWays.click(tab, column);
      assert.deepEqual(await ariaSorts(tab), { name: null, size: 'ascending', date: null, desc: null });
      assert.equal(await tab.$$eval('#files tbody tr', (rows) => rows.length), 0);
    });
  });

  test('sorting by another column moves aria-sort there', async () => {
    await withPage(pages['sorting.lst'], {}, async (tab) => {
      await sortWays.click(tab, 'date');
      await sortWays.click(tab, 'size');
      assert.deepEqual(await ariaSorts(tab), { name: null, size: 'ascending', date: null, desc: null });
      const { ascending, without } = expectedOrder('size');
      assert.deepEqual(await shownNames(tab), [...ascending, ...without]);
    });
  });
});

// ---- The filter ----

// The count's text once it has been written: it waits for the typing to
// pause.
// Selects the search text and deletes it with a key, as a reader would.
async function clearFilter(tab) {
  await tab.$eval('#filter', (input) => input.select());
  await tab.keyboard.press('Backspace');
}
const countText = (tab) => tab.$eval('#shown', (output) => output.textContent.trim());
async function countSays(tab, expected) {
  await tab.waitForFunction((text) => document.querySelector('#shown').textContent.trim() === text, { timeout: 5000 }, expected)
    .catch(() => {});
  assert.equal(await countText(tab), expected);
}

const fileText = (file) => lower([file.name, file.description, ...file.more].join('\n'));
const filterCases = [
  { query: 'banana', why: 'in names, in any case' },
  { query: 'APPLE', why: 'typed in capitals, in a name and a description' },
  { query: 'pie', why: 'in a description only' },
  { query: 'four', why: 'in a secondary description line' },
  { query: '.zip', why: 'a dot, in many names' },
  { query: '12-31', why: 'only in dates, which the filter does not search' },
  { query: '1024', why: 'only in sizes' },
  { query: 'no such text', why: 'nowhere' },
];

describe('the filter', () => {
  const total = filesOf(sorting).length;

  test('before typing, every file is counted', async () => {
    await withPage(pages['sorting.lst'], {}, async (tab) => {
      assert.ok(await tab.$eval('.filter', (filter) => !filter.hidden && filter.getClientRects().length > 0), 'the filter is shown');
      assert.equal(await countText(tab), `${total} of ${total} files shown`);
    });
  });

  for (const { query, why } of filterCases) {
    test(`"${query}" (${why}) shows the files holding it and says how many`, async () => {
      const expected = filesOf(sorting).filter((file) => fileText(file).includes(lower(query))).map((file) => lower(file.name));
      await withPage(pages['sorting.lst'], {}, async (tab) => {
        await tab.type('#filter', query);
        assert.deepEqual(await shownNames(tab), expected);
        await countSays(tab, `${expected.length} of ${total} files shown`);
        assert.equal(await shownHeadings(tab), 0, 'heading rows hidden while filtered');

        await clearFilter(tab);
        assert.deepEqual(await shownNames(tab), filesOf(sorting).map((file) => lower(file.name)), 'cleared: all files again');
        await countSays(tab, `${total} of ${total} files shown`);
        assert.equal(await shownHeadings(tab), headingsOf(sorting).length, 'cleared in listing order: headings back');
      });
    });
  }

  test('a search typed before the browser has been idle finds what it finds later', async () => {
    const expected = filesOf(sorting).filter((file) => fileText(file).includes('a')).map((file) => lower(file.name));
    const neverIdle = () => { window.requestIdleCallback = () => 0; window.setTimeout = () => 0; };
    await withPage(pages['sorting.lst'], { onNewDocument: neverIdle }, async (tab) => {
      await tab.type('#filter', 'a');
      assert.deepEqual(await shownNames(tab), expected);
    });
  });

  test('the filter keeps the sort order, and the sort keeps the filter', async () => {
    await withPage(pages['sorting.lst'], {}, async (tab) => {
      await tab.type('#filter', 'a');
      await sortWays.click(tab, 'size');
      await sortWays.click(tab, 'size');
      const { ascending } = expectedOrder('size');
      const matching = filesOf(sorting).filter((file) => fileText(file).includes('a')).map((file) => lower(file.name));
      const expected = [...ascending].reverse().filter((name) => matching.includes(name));
      const shown = await shownNames(tab);
      assert.deepEqual(shown.filter((name) => ascending.includes(name)), expected);
      assert.equal(shown.length, matching.length);
    });
  });
});

describe('what a screen reader is told', () => {
  const total = filesOf(sorting).length;

  // The writes to the count from now on, each as the text written.
  const watchCount = (tab) =>
    tab.evaluate(() => {
      window.countWrites = [];
      new MutationObserver(() => window.countWrites.push(document.querySelector('#shown').textContent))
        .observe(document.querySelector('#shown'), { childList: true, characterData: true, subtree: true });
    });
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));

  test('the count is one atomic live region, written once the typing pauses and only when it changes', async () => {
    await withPage(pages['sorting.lst'], {}, async (tab) => {
      assert.deepEqual(await tab.$eval('#shown', (output) => [output.getAttribute('aria-live'), output.getAttribute('aria-atomic')]),
        ['polite', 'true']);
      await watchCount(tab);
      await tab.type('#filter', 'apple', { delay: 40 });
      const expected = filesOf(sorting).filter((file) => fileText(file).includes('apple')).length;
      assert.deepEqual(await tab.evaluate(() => window.countWrites), [], 'nothing written while typing');
      await countSays(tab, `${expected} of ${total} files shown`);
      await pause(600);
      assert.deepEqual(await tab.evaluate(() => window.countWrites), [`${expected} of ${total} files shown`], 'written once');

      // A key and its undo within the pause leave the count as it was.
      await tab.keyboard.type('z');
      await tab.keyboard.press('Backspace');
      await pause(900);
      assert.equal(await tab.evaluate(() => window.countWrites.length), 1, 'a count that did not change is not written');
    });
  });

  const told = [
    { column: 'name', told: ['Sorted by file, A to Z', 'Sorted by file, Z to A'] },
    { column: 'size', told: ['Sorted by size, smallest first', 'Sorted by size, largest first'] },
    { column: 'date', told: ['Sorted by date, oldest first', 'Sorted by date, newest first'] },
    { column: 'desc', told: ['Sorted by description, A to Z', 'Sorted by description, Z to A'] },
  ];
  for (const { column, told: [up, down] } of told) {
    test(`a sort by ${column} says what it did; the head's name is its text alone`, async () => {
      await withPage(pages['sorting.lst'], {}, async (tab) => {
        const status = () => tab.evaluate(() => {
          const line = document.querySelector('[role=status]');
          return line && { text: line.textContent, shown: line.getBoundingClientRect().width > 1 };
        });
        assert.deepEqual(await status(), { text: '', shown: false }, 'an empty status line, not shown, before a sort');
        const head = () => tab.$eval(`#files thead th.${column}`, (th) => {
          const after = getComputedStyle(th.querySelector('button'), '::after');
          return { text: th.textContent, content: after.content, arrow: parseFloat(after.borderTopWidth) + parseFloat(after.borderBottomWidth) };
        });
        const text = (await head()).text;
        await sortWays.click(tab, column);
        assert.deepEqual(await status(), { text: up, shown: false });
        const sorted = await head();
        assert.equal(sorted.text, text, 'no arrow in the text of the head');
        assert.ok(['""', 'none', 'normal', ''].includes(sorted.content), `the arrow is no text: content ${sorted.content}`);
        assert.ok(sorted.arrow > 0, 'but it is drawn');
        await sortWays.click(tab, column);
        assert.deepEqual(await status(), { text: down, shown: false });
      });
    });
  }
});

// The contrast of two CSS colours, as WCAG reckons it.
function contrast(one, two) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(two)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

describe('landmarks and the banner', () => {
  test('the footer stands outside main, as the page\'s contentinfo', async () => {
    await withPage(pages['colours.lst'], {}, async (tab) => {
      const where = await tab.evaluate(() => {
        const footer = document.querySelector('footer');
        return { parent: footer.parentElement.tagName, inMain: Boolean(footer.closest('main')), mains: document.querySelectorAll('main').length };
      });
      assert.deepEqual(where, { parent: 'BODY', inMain: false, mains: 1 });
    });
  });

  for (const scheme of ['light', 'dark']) {
    test(`the banner is a named region the keyboard reaches, with a ring that shows (${scheme})`, async () => {
      await withPage(pages['colours.lst'], { scheme }, async (tab) => {
        assert.deepEqual(await tab.$eval('pre.banner', (pre) => [pre.getAttribute('role'), pre.getAttribute('aria-label'), pre.tabIndex]),
          ['region', 'Banner', 0]);
        await tab.keyboard.press('Tab');
        const ring = await tab.evaluate(() => {
          const pre = document.activeElement;
          const style = getComputedStyle(pre);
          return { focused: pre.matches('pre.banner'), style: style.outlineStyle, width: parseFloat(style.outlineWidth),
            offset: parseFloat(style.outlineOffset), colour: style.outlineColor, page: getComputedStyle(document.body).backgroundColor };
        });
        assert.ok(ring.focused, 'the first Tab reaches the banner');
        assert.notEqual(ring.style, 'none');
        assert.ok(ring.width >= 2, `outline ${ring.width}px`);
        assert.ok(ring.offset >= 1, 'drawn outside the black box, on the page');
        assert.ok(contrast(ring.colour, ring.page) >= 3, `the ring ${ring.colour} on the page ${ring.page}`);
      });
    });
  }
});

// ---- Links and answers ----

// A name as a path segment: letters, digits and -._~ stay, every other
// byte of its UTF-8 form becomes %XX.
const pathSegment = (name) =>
  [...Buffer.from(name, 'utf8')]
    .map((byte) => (/[A-Za-z0-9\-._~]/.test(String.fromCharCode(byte)) ? String.fromCharCode(byte) : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`))
    .join('');
const upperEscapes = (url) => url.replace(/%[0-9a-f]{2}/gi, (escape) => escape.toUpperCase());

describe('links', () => {
  for (const f of [names, bytes, sorting]) {
    test(`every link of ${f.file} leads to the prefix ${JSON.stringify(f.linkPrefix)} and the encoded name`, async () => {
      await withPage(pages[f.file], { javaScript: false }, async (tab) => {
        const base = pageUrl(pages[f.file]);
        const rows = await tab.$$eval('#files tbody tr:not(.heading)', (trs) =>
          trs.map((tr) => {
            const link = tr.cells[0].querySelector('a');
            return { name: tr.cells[0].textContent.trim(), href: link?.getAttribute('href') ?? null, resolved: link?.href ?? null };
          }),
        );
        const files = filesOf(f);
        assert.equal(rows.length, files.length, 'one row per file');
        files.forEach((file, at) => {
          const row = rows[at];
          assert.equal(lower(row.name), lower(file.name), 'the name as in the listing');
          if (!/^\d/.test(file.date)) {
            assert.equal(row.href, null, `${file.name} is ${file.date}: no link`);
            return;
          }
          const expected = new URL(f.linkPrefix + pathSegment(lower(file.name)), base).href;
          assert.equal(upperEscapes(new URL(row.href, base).href), upperEscapes(expected), `the link of ${file.name}`);
          assert.equal(upperEscapes(row.resolved), upperEscapes(expected), `the link of ${file.name} as the browser follows it`);
          assert.ok(row.href.startsWith(f.linkPrefix.replaceAll(' ', '%20')) || row.href.startsWith(f.linkPrefix),
            `${row.href} starts with the prefix as given`);
          assert.equal(decodeURIComponent(row.href.slice(row.href.length - pathSegment(lower(file.name)).length)), lower(file.name));
        });
      });
    });
  }

  test('the title, the back text and the back link are text, not markup', async () => {
    await withPage(pages['names.lst'], {}, async (tab) => {
      const base = pageUrl(pages['names.lst']);
      const shown = await tab.evaluate(() => ({
        title: document.title,
        caption: document.querySelector('#files caption').textContent,
        back: document.querySelector('.back a').textContent,
        backHref: document.querySelector('.back a').href,
        injected: document.querySelectorAll('main b, #files script, #files tbody tag').length,
      }));
      assert.equal(shown.title, names.title);
      assert.ok(shown.caption.startsWith(names.title), `the caption ${JSON.stringify(shown.caption)} starts with the title`);
      assert.equal(shown.back.trim(), names.backText);
      assert.equal(shown.backHref, new URL(names.backLink, base).href);
      assert.equal(shown.injected, 0, 'no element made from listing or answer text');
      const descriptions = await tab.$$eval('#files tbody tr:not(.heading) td.desc', (cells) => cells.map((cell) => cell.textContent.trim()));
      assert.deepEqual(descriptions, filesOf(names).map((file) => file.description));
    });
  });
});

// ---- Characters, colours and the PCBoard reading ----

describe('code page 437', () => {
  test('every byte of the descriptions shows as its glyph', async () => {
    await withPage(pages['bytes.lst'], { javaScript: false }, async (tab) => {
      const shown = await tab.$$eval('#files tbody tr:not(.heading) td.desc', (cells) => cells.map((cell) => cell.textContent));
      byteRowCodes.forEach((codes, row) => {
        assert.equal(shown[row], `[${decodeCp437(codes)}]`, `the bytes ${codes[0]}-${codes.at(-1)}`);
      });
    });
  });

  const named = [
    [1, '☺'], [3, '♥'], [127, '⌂'], [176, '░'], [130, 'é'], [205, '═'], [219, '█'], [225, 'ß'], [255, '\u00a0'],
  ];
  test('the glyphs of well-known bytes', async () => {
    await withPage(pages['bytes.lst'], { javaScript: false }, async (tab) => {
      const shown = await tab.$$eval('#files tbody tr:not(.heading) td.desc', (cells) => cells.map((cell) => cell.textContent));
      for (const [code, glyph] of named) {
        assert.equal(glyphs[code], glyph, `the test's own table for ${code}`);
        const row = byteRowCodes.findIndex((codes) => codes.includes(code));
        assert.equal([...shown[row]][1 + byteRowCodes[row].indexOf(code)], glyph, `byte ${code}`);
      }
    });
  });

  test('the page is UTF-8 and the glyphs are characters, not pictures', async () => {
    await withPage(pages['bytes.lst'], { javaScript: false }, async (tab) => {
      assert.equal(await tab.evaluate(() => document.characterSet), 'UTF-8');
      assert.equal(await tab.$$eval('#files img', (images) => images.length), 0);
    });
  });
});

// The colour class of a computed rgb(): a rough hue test, so that the page
// may choose its own shades.
function colourKind(css) {
  const [r, g, b, a = 1] = css.match(/[\d.]+/g).map(Number);
  if (a === 0) return 'transparent';
  if (r > 200 && g > 200 && b > 200) return 'white';
  if (b > 90 && b > r + 50 && b > g + 50) return 'blue';
  if (r > 90 && r > g + 50 && r > b + 50) return 'red';
  if (r > 170 && g > 170 && b < 130) return 'yellow';
  if (g > 90 && g > r + 50 && g > b + 50) return 'green';
  return css;
}

describe('colour codes', () => {
  const cases = [
    { text: 'Blue on white', where: 'a description', background: 'blue', colour: 'white' },
    { text: 'Blue and white', where: 'the banner', background: 'blue', colour: 'white' },
    { text: 'yellow on red', where: 'the banner', background: 'red', colour: 'yellow' },
    { text: 'in a secondary line', where: 'a secondary line', background: 'red', colour: 'yellow' },
    { text: 'saved', where: 'a nested code', background: 'red', colour: 'yellow' },
    { text: 'inner', where: 'a nested code', background: 'blue', colour: 'white' },
  ];
  for (const scheme of ['light', 'dark']) {
    test(`@X codes as computed colours, ${scheme} scheme`, async () => {
      await withPage(pages['colours.lst'], { scheme }, async (tab) => {
        for (const { text, where, background, colour } of cases) {
          const style = await tab.evaluate((wanted) => {
            const walker = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              if (!node.data.includes(wanted)) continue;
              let element = node.parentElement;
              const colour = getComputedStyle(element).color;
              while (element && getComputedStyle(element).backgroundColor === 'rgba(0, 0, 0, 0)') element = element.parentElement;
              return { colour, background: element ? getComputedStyle(element).backgroundColor : 'rgba(0, 0, 0, 0)' };
            }
            return null;
          }, text);
          assert.ok(style, `"${text}" is on the page`);
          assert.deepEqual({ background: colourKind(style.background), colour: colourKind(style.colour) }, { background, colour },
            `"${text}" in ${where}: ${JSON.stringify(style)}`);
        }
      });
    });
  }

  test('@X1F is a span of the classes bg1 and fgF', async () => {
    await withPage(pages['colours.lst'], { javaScript: false }, async (tab) => {
      const classes = await tab.$$eval('span', (spans) =>
        spans.filter((span) => span.textContent.startsWith('Blue on white')).map((span) => [...span.classList].sort()));
      assert.deepEqual(classes, [['bg1', 'fgF']]);
    });
  });
});

describe('the listing as PCBoard writes it', () => {
  test('banner, macros, includes, scripts, broken codes and offline files', async () => {
    await withPage(pages['colours.lst'], { javaScript: false }, async (tab) => {
      const page = await tab.evaluate(() => ({
        banner: document.querySelector('pre.banner')?.textContent ?? null,
        text: document.body.textContent,
        offline: [...document.querySelectorAll('#files tbody tr.offline')].map((tr) => [tr.cells[0].textContent.trim(), tr.querySelectorAll('a').length]),
        longest: [...document.querySelectorAll('#files td.desc')].map((cell) => cell.innerText.split('\n').length).sort((a, b) => b - a)[0],
      }));
      assert.ok(page.banner !== null, 'the header lines are a banner');
      for (const shown of ['THE LANTERN ROOM BBS', 'new!', 'Hello', 'welcome', '═'.repeat(78), 'reversed']) {
        assert.ok(page.banner.includes(shown), `the banner shows ${JSON.stringify(shown)}`);
      }
      for (const gone of ['\x1b', '[1;33;44m', '[2J', '[999m', '@CLS@', '@MORE@', '@PAUSE@', '@BEEP@', '@DELAY:', '@POS:', '@USER@', '@X1F', '@X07']) {
        assert.ok(!page.text.includes(gone), `the page does not show ${JSON.stringify(gone)}`);
      }
      for (const left of ['BLT1', 'HELLO.PPE', 'ANOTHER.INC']) assert.ok(!page.text.includes(left), `the ${left} line is left out`);
      for (const typed of ['@XZZ', '@X1G']) assert.ok(page.text.includes(typed), `${typed} is no colour code and stays as typed`);
      assert.deepEqual(page.offline.map(([name, links]) => [lower(name), links]), [['tape.zip', 0], ['old.zip', 0]]);
      const longDescription = filesOf(colours).find((file) => file.name === 'LONGDESC.ZIP');
      assert.equal(page.longest, 1 + longDescription.more.length, 'each secondary line is a line of the description');
    });
  });

  test('the blanks inside a heading and after a secondary line\'s bar are shown', async () => {
    await withPage(pages['colours.lst'], { javaScript: false }, async (tab) => {
      const shown = await tab.evaluate(() => ({
        heading: [...document.querySelectorAll('#files tr.heading th')].map((cell) => cell.innerText).find((text) => text.startsWith('Spaced')),
        lines: [...document.querySelectorAll('#files tbody tr:not(.heading)')]
          .find((tr) => tr.cells[0].textContent.trim() === 'INDENT.ZIP').cells[3].innerText.split('\n'),
      }));
      assert.equal(shown.heading, 'Spaced     out     heading');
      assert.deepEqual(shown.lines, ['Indented lines', 'one blank after the bar', '    four more blanks in']);
    });
  });

  const dateCases = [['01-01-80', '1980-01-01'], ['12-31-79', '2079-12-31'], ['06-15-99', '1999-06-15'], ['01-01-00', '2000-01-01'], ['12-31-69', '2069-12-31'], ['07-04-76', '2076-07-04']];
  test('dates as in the listing, in <time> with years below 80 in the 2000s', async () => {
    await withPage(pages['sorting.lst'], { javaScript: false }, async (tab) => {
      const times = await tab.$$eval('#files td.date time', (all) => all.map((time) => [time.textContent.trim(), time.getAttribute('datetime')]));
      for (const [listed, datetime] of dateCases) assert.deepEqual(times.find(([shown]) => shown === listed), [listed, datetime]);
    });
  });

  test('sizes readable, the exact bytes kept', async () => {
    await withPage(pages['sorting.lst'], { javaScript: false }, async (tab) => {
      const sizes = await tab.$$eval('#files tbody tr:not(.heading) td.size', (cells) =>
        cells.map((cell) => ({ shown: cell.textContent.trim(), bytes: cell.dataset.bytes ?? null, title: cell.title })));
      filesOf(sorting).forEach((file, at) => {
        assert.equal(sizes[at].bytes, file.size === '' ? null : String(file.size), `data-bytes of ${file.name}`);
        if (file.size !== '') assert.equal(sizes[at].title.replace(/\D/g, ''), String(file.size), `title of ${file.name}`);
      });
      const byBytes = Object.fromEntries(sizes.map((size) => [size.bytes, size.shown]));
      assert.equal(byBytes['48128'], '47 KB');
      assert.equal(byBytes['1258291'], '1.2 MB');
    });
  });
});

// ---- Screens and scripts ----

describe('a narrow screen', () => {
  for (const page of [...fixtures.map((f) => f.file), 'example']) {
    test(`no sideways scroll of the page of ${page} at 360 px`, async () => {
      await withPage(pages[page], { width: 360, height: 740 }, async (tab) => {
        const widths = await tab.evaluate(() => ({
          page: document.documentElement.scrollWidth,
          body: document.body.scrollWidth,
          view: document.documentElement.clientWidth,
          window: window.innerWidth,
        }));
        // Firefox's scroll bar takes its width from the view; Chromium's floats over it.
        assert.equal(widths.window, 360);
        assert.ok(widths.page <= widths.view && widths.body <= widths.view, `scroll widths ${JSON.stringify(widths)}`);
      });
    });
  }

  test('the wide banner scrolls in its own box', async () => {
    await withPage(pages['colours.lst'], { width: 360, height: 740 }, async (tab) => {
      const banner = await tab.$eval('pre.banner', (pre) => ({
        overflow: getComputedStyle(pre).overflowX, scroll: pre.scrollWidth, width: pre.clientWidth,
      }));
      assert.ok(['auto', 'scroll'].includes(banner.overflow), `overflow-x ${banner.overflow}`);
      assert.ok(banner.scroll > banner.width, 'the 120-column line is wider than the box');
    });
  });
});

describe('without scripts', () => {
  for (const f of [sorting, names, colours]) {
    test(`the page of ${f.file} shows the whole table in listing order and no filter`, async () => {
      await withPage(pages[f.file], { javaScript: false }, async (tab) => {
        // A blank line in the middle of a listing may be left out or kept as
        // an empty row: either is the listing order.
        const rows = (await tableRows(tab)).filter((row) => !(row.heading && row.cells.join('') === ''));
        const listed = f.items.filter((item) => item.kind !== 'raw');
        assert.deepEqual(rows.map((row) => row.heading), listed.map((item) => item.kind === 'heading'), 'files and headings in listing order');
        assert.ok(rows.every((row) => row.shown), 'every row shown');
        assert.deepEqual(rows.filter((row) => !row.heading).map((row) => lower(row.cells[0])), filesOf(f).map((file) => lower(file.name)));
        assert.ok(await tab.$eval('.filter', (filter) => filter.getClientRects().length === 0), 'the filter is hidden');
        assert.deepEqual(Object.values(await ariaSorts(tab)).filter(Boolean), []);
      });
    });
  }

  test('with scripts the first view is the listing order too', async () => {
    await withPage(pages['sorting.lst'], {}, async (tab) => {
      assert.deepEqual(await shownNames(tab), filesOf(sorting).map((file) => lower(file.name)));
      assert.equal(await shownHeadings(tab), headingsOf(sorting).length);
    });
  });
});

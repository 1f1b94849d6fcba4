// A modern page of many rows in headless Chromium with its accessibility
// on: each heading's section of rows is its own <tbody> block, and the rows
// far from the view wait to be laid out (Chromium alone keeps their text in
// its accessibility tree). Sorting and the filter must work across the
// blocks, and every row must stay in the accessibility tree that
// a screen reader gets, with nothing between the rows, out of view, sorted
// and filtered. (tests/browser/atspi.test.mjs reads Firefox's and WebKit's.)
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { fileCount, files, headingAfter, convertManyFiles, readableSize } from './fixtures/many_files.mjs';
import { chromiumPath, pageUrl } from './lib/pages.mjs';

const lowerNames = (list) => list.map((file) => file.name.toLowerCase());
const byName = [...files].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
const matching = (query) => files.filter((file) => `${file.name}\n${file.description}\n${file.more.join('\n')}`.toLowerCase().includes(query));

let browser;
let page;
before(async () => {
  page = convertManyFiles();
  // With renderer accessibility on from the start, as when a screen reader
  // runs, Chromium builds the accessibility tree of the whole page.
  browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--force-renderer-accessibility'],
  });
});
after(async () => browser?.close());

async function withPage(body) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1024, height: 768 });
  const failures = [];
  tab.on('pageerror', (error) => failures.push(error));
  await tab.goto(pageUrl(page), { waitUntil: 'load' });
  try {
    await body(tab, await tab.createCDPSession());
    assert.deepEqual(failures.map(String), [], 'no script error');
  } finally {
    await tab.close();
  }
}

// The rows of the table body as the style shows them, top to bottom: a row
// is shown unless it or its block is not displayed (a block laid out later
// is still shown).
const shownRows = (tab) =>
  tab.$$eval('#files tbody tr', (rows) =>
    rows
      .filter((row) => getComputedStyle(row).display !== 'none' && getComputedStyle(row.parentElement).display !== 'none')
      .map((row) => ({ heading: row.classList.contains('heading'), name: row.cells[0].textContent.trim().toLowerCase() })),
  );
const shownNames = async (tab) => (await shownRows(tab)).filter((row) => !row.heading).map((row) => row.name);

// The table's rows in the accessibility tree, in its order, each as the
// names of its cells; `stray` counts the text nodes of nothing but white
// space on the page, such as line ends between rows.
async function accessibleTable(cdp) {
  await cdp.send('Accessibility.enable');
  const { root } = await cdp.send('DOM.getDocument');
  const query = async (role) => (await cdp.send('Accessibility.queryAXTree', { backendNodeId: root.backendNodeId, role })).nodes.filter((node) => !node.ignored);
  const rows = [];
  for (const row of await query('row')) {
    const { nodes: cells } = await cdp.send('Accessibility.getChildAXNodes', { id: row.nodeId });
    rows.push(cells.filter((cell) => ['cell', 'columnheader', 'rowheader'].includes(cell.role?.value)).map((cell) => cell.name?.value ?? ''));
  }
  const stray = (await query('StaticText')).filter((node) => /^\s*$/.test(node.name?.value ?? '')).length;
  return { rows, stray };
}
const accessibleRows = async (cdp) => (await accessibleTable(cdp)).rows;
const accessibleNames = async (cdp) => (await accessibleRows(cdp)).slice(1).filter((cells) => cells.length === 4).map((cells) => cells[0].toLowerCase());

describe('a table of many rows', () => {
  test('is written a block for each heading\'s section, every row in the accessibility tree, nothing between the rows', async () => {
    await withPage(async (tab, cdp) => {
      const blocks = await tab.$$eval('#files tbody', (bodies) => bodies.map((body) => [body.rows.length, body.rows[0].classList.contains('heading')]));
      assert.deepEqual(blocks, [[headingAfter, false], [fileCount - headingAfter + 1, true]]);
      assert.equal(await tab.$$eval('#files tbody, #files tr', (nodes) => nodes.filter((node) => [...node.childNodes].some((child) => child.nodeType === Node.TEXT_NODE)).length), 0,
        'no text between rows or blocks');
      // Chromium keeps the text of rows whose layout waits for the view in
      // its tree (the rows are read below), so its page may skip them.
      assert.equal(await tab.evaluate(() => document.documentElement.className), 'skim', 'the page marked for skipping');
      assert.equal(await tab.$eval('#files tbody:last-of-type tr:last-child td', (cell) => cell.checkVisibility({ contentVisibilityAuto: true })), false,
        'the last row waits for the view');
      const { rows, stray } = await accessibleTable(cdp);
      assert.equal(stray, 0, 'no text of white space in the accessibility tree');
      assert.deepEqual(rows[0], ['File', 'Size', 'Date', 'Description']);
      assert.deepEqual(rows[1 + headingAfter], ['--- Files from 250 on ---'], 'the heading row, one header cell');
      assert.equal(rows.length, 1 + fileCount + 1, 'the head, every file and the heading row');
      // Chromium names a cell of two lines with the lines' texts and a blank.
      const fileRows = rows.filter((cells) => cells.length === 4).slice(1).map((cells) => cells.map((name) => name.replace(/\s+/g, ' ')));
      assert.deepEqual(fileRows, files.map((file) => [file.name, readableSize(file.size), file.date, [file.description, ...file.more].join(' ')]),
        'every row with its name, size, date and description');
    });
  });

  test('a sorted head is named by its text alone, and aria-sort says how it is sorted', async () => {
    await withPage(async (tab, cdp) => {
      await tab.click('#files thead th.size button');
      await tab.click('#files thead th.size button');
      const { rows } = await accessibleTable(cdp);
      assert.deepEqual(rows[0], ['File', 'Size', 'Date', 'Description']);
      assert.equal(await tab.$eval('#files thead th.size', (th) => th.getAttribute('aria-sort')), 'descending');
    });
  });

  test('a sort orders the rows across the blocks, for the eye and in the accessibility tree', async () => {
    await withPage(async (tab, cdp) => {
      await tab.click('#files thead th.name button');
      assert.deepEqual(await shownNames(tab), lowerNames(byName));
      assert.deepEqual(await accessibleNames(cdp), lowerNames(byName));
      assert.equal((await shownRows(tab)).filter((row) => row.heading).length, 0, 'the heading row left out');
      assert.ok(await tab.$$eval('#files tbody', (bodies) => bodies.length > 2 && bodies.every((body) => body.rows.length <= 200)),
        'the rows in blocks small enough to wait for the view');

      await tab.click('#files thead th.name button');
      assert.deepEqual(await shownNames(tab), lowerNames(byName).reverse());
      assert.deepEqual(await accessibleNames(cdp), lowerNames(byName).reverse());

      // Filtered once sorted: the rows left out leave the tree too, those
      // of blocks far from the view included.
      await tab.type('#filter', 'kestrel');
      const kept = new Set(lowerNames(matching('kestrel')));
      const expected = lowerNames(byName).reverse().filter((name) => kept.has(name));
      assert.deepEqual(await shownNames(tab), expected);
      await tab.waitForFunction((text) => document.querySelector('#shown').textContent.trim() === text, {}, `${kept.size} of ${fileCount} files shown`);
      assert.deepEqual(await accessibleNames(cdp), expected);
    });
  });

  test('the filter shows the matching rows of every block and hides the blocks without one', async () => {
    const query = 'kestrel';
    const expected = matching(query);
    assert.ok(expected.length > 0 && expected.length < fileCount / 2);
    await withPage(async (tab, cdp) => {
      await tab.type('#filter', query);
      assert.deepEqual(await shownNames(tab), lowerNames(expected));
      await tab.waitForFunction((text) => document.querySelector('#shown').textContent.trim() === text, {}, `${expected.length} of ${fileCount} files shown`);
      assert.deepEqual(await accessibleNames(cdp), lowerNames(expected));

      await tab.$eval('#filter', (input) => input.select());
      await tab.type('#filter', 'second line of 49');
      assert.deepEqual(await shownNames(tab), lowerNames(matching('second line of 49')), 'a second description line matches too');
      const shownBlocks = await tab.$$eval('#files tbody', (bodies) => bodies.map((body) => !body.hidden));
      assert.deepEqual(shownBlocks, [true, false], 'only the block holding the match is shown');

      await tab.$eval('#filter', (input) => input.select());
      await tab.keyboard.press('Backspace');
      const rows = await shownRows(tab);
      assert.deepEqual(rows.filter((row) => !row.heading).map((row) => row.name), lowerNames(files), 'cleared: all files in listing order');
      assert.equal(rows.findIndex((row) => row.heading), headingAfter, 'with the heading row back in its place');
    });
  });
});

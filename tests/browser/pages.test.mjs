// The numbered pages of a large area in headless Chromium and Firefox
// (DIRLUME_BROWSER): the page navigation followed by the keyboard alone,
// a permalink to a row on the second page, the heading of a section that
// began on the page before, the page's own filter, and the board's search
// linking to the page that holds the row.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { buildPagedBoard, launchBrowser, openPage, pageUrl } from './lib/pages.mjs';

let browser;
let board;
before(async () => {
  board = buildPagedBoard();
  browser = await launchBrowser();
});
after(async () => browser?.close());

// Tabs on until the focus is on the link whose text is `text` inside the
// navigation named `label`; fails after `most` presses.
async function tabTo(tab, label, text, most = 40) {
  for (let press = 0; press < most; ++press) {
    await tab.keyboard.press('Tab');
    const there = await tab.evaluate((name, wanted) => {
      const focused = document.activeElement;
      return focused?.closest(`nav[aria-label="${name}"]`) !== null && focused?.textContent === wanted;
    }, label, text);
    if (there) return;
  }
  assert.fail(`no link "${text}" in the navigation "${label}" within ${most} presses of Tab`);
}

async function follow(tab) {
  await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.keyboard.press('Enter')]);
}

// What the page shows of where it is: its file, the navigation's count and
// its current page, and the rows of its table.
const whereAmI = (tab) => tab.evaluate(() => ({
  file: location.pathname.split('/').pop(),
  count: document.querySelector('nav[aria-label="Pages"] p').textContent,
  current: [...document.querySelectorAll('nav.pages [aria-current="page"]')].map((a) => a.textContent),
  rows: [...document.querySelectorAll('#files tbody tr')].map((row) => row.cells[0].textContent),
}));

test('the page navigation is followed with the keyboard alone', async () => {
  const tab = await openPage(browser, board.pages[0]);
  try {
    await tabTo(tab, 'Pages', 'Next');
    await follow(tab);
    assert.deepEqual(await whereAmI(tab), {
      file: 'utils-2.html',
      count: 'Page 2 of 3: 3 files on this page, 7 in the area',
      current: ['2', '2'],
      rows: ['F0003.ZIP', '-- Packers --', 'F0004.ZIP', 'F0005.ZIP'],
    });
    // The last page by its number in the navigation below the table.
    await tabTo(tab, 'Pages, again', '3');
    await follow(tab);
    assert.deepEqual(await whereAmI(tab), {
      file: 'utils-3.html',
      count: 'Page 3 of 3: 1 file on this page, 7 in the area',
      current: ['3', '3'],
      rows: ['-- Packers -- (continued)', 'F0006.ZIP'],
    });
    await tabTo(tab, 'Pages', 'Previous');
    await follow(tab);
    assert.equal((await whereAmI(tab)).file, 'utils-2.html');
    assert.deepEqual(tab.failures.map(String), []);
  } finally {
    await tab.close();
  }
});

test('a permalink opens the second page at its row, whose filter acts on that page', async () => {
  const list = JSON.parse(readFileSync(board.list, 'utf8'));
  const permalink = list.files.find((file) => file.name === 'F0004.ZIP').permalink;
  assert.equal(permalink, 'utils-2.html#f-F0004.ZIP');
  const tab = await openPage(browser, board.pages[0]);
  try {
    await tab.goto(new URL(permalink, pageUrl(board.pages[0])).href, { waitUntil: 'load' });
    await tab.waitForFunction(() => {
      const row = document.querySelector('tr:target');
      const box = row?.getBoundingClientRect();
      return row?.id === 'f-F0004.ZIP' && box.top >= 0 && box.bottom <= innerHeight;
    }, { timeout: 5_000 });
    // The filter shows this page's files only, and counts them.
    await tab.waitForSelector('.filter:not([hidden])');
    await tab.type('#filter', '4');
    await tab.waitForFunction(() => /^1 /.test(document.getElementById('shown').textContent), { timeout: 5_000 });
    const shown = await tab.evaluate(() => [...document.querySelectorAll('#files tbody tr:not(.heading)')]
      .filter((row) => row.offsetParent !== null).map((row) => row.cells[0].textContent));
    assert.deepEqual(shown, ['F0004.ZIP']);
    assert.deepEqual(tab.failures.map(String), []);
  } finally {
    await tab.close();
  }
});

test('the board search links a result to the page that holds its row', async () => {
  const tab = await openPage(browser, board.search);
  try {
    await tab.goto(`${pageUrl(board.search)}?q=number%206`, { waitUntil: 'load' });
    await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 1, { timeout: 10_000 });
    assert.equal(await tab.$eval('#results td.name a', (a) => a.getAttribute('href')), 'utils-3.html#f-F0006.ZIP');
    await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.click('#results td.name a')]);
    await tab.waitForFunction(() => document.querySelector('tr:target')?.id === 'f-F0006.ZIP', { timeout: 5_000 });
    assert.deepEqual(tab.failures.map(String), []);
  } finally {
    await tab.close();
  }
});

test('at 360 px the navigation stays within the screen', async () => {
  const tab = await openPage(browser, board.pages[1], { width: 360, height: 640 });
  try {
    const boxes = await tab.evaluate(() => [...document.querySelectorAll('nav.pages a, nav.pages .none')].map((item) => {
      const box = item.getBoundingClientRect();
      return { text: item.textContent, inside: box.left >= 0 && box.right <= innerWidth && box.height >= 24 };
    }));
    assert.deepEqual(boxes.filter((box) => !box.inside), []);
    assert.ok(boxes.length > 0);
  } finally {
    await tab.close();
  }
});

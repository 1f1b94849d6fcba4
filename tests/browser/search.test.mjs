// The board's search in headless Chromium and Firefox (puppeteer-core), from
// file:// and over a small HTTP server on 127.0.0.1: prefixes, case and
// accents, two words, nothing found, a word of a continuation line, a file
// in a section after a heading, a name with &#%? and a blank, the names
// first, ?q= in the address, the permalinks of the results and of the area
// pages, the area page's link carrying its words, the page without
// scripts, axe in both colour schemes and the narrow screen.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

import { chromiumPath, dirlumeBinary, scratchDir, sourceDir } from './lib/pages.mjs';

const firefoxPath = process.env.DIRLUME_FIREFOX || '/usr/bin/firefox-esr';
const axeScript = path.join(sourceDir, 'node_modules/axe-core/axe.min.js');
const vnuJar = path.join(sourceDir, 'node_modules/vnu-jar/build/dist/vnu.jar');
const java = process.env.DIRLUME_JAVA || '/usr/bin/java';

// A listing line in the PCBoard columns; `text` in code page 437 bytes.
const line = (name, size, date, text) => `${name.padEnd(12)} ${String(size).padStart(8)}  ${date} ${text}\r\n`;
const more = (text) => `${' '.repeat(31)}| ${text}\r\n`;

// Four areas: one with accents, a continuation line and an odd name; one
// with a heading between its sections; one of 130 files, in two blocks of
// the page; one of more files than a shard of records holds, parted into
// shards of its own.
function buildSearchBoard() {
  const board = path.join(scratchDir(), 'search-board');
  mkdirSync(board, { recursive: true });
  const cp437 = (text) => Buffer.from(text.replace(/É/g, '\x90').replace(/é/g, '\x82'), 'latin1');
  writeFileSync(path.join(board, 'utils.lst'), cp437(
    'Utilities\r\n' +
    line('CAFÉ.ZIP', 2048, '03-05-96', 'Menus and recipes of the café') +
    more('Also the zeppelin timetable') +
    line('MENU.ARJ', 1000, '01-15-96', 'Menu maker for BBS doors') +
    line('A&B #1%?.ZIP', 10, '02-01-97', 'Ampersand and friends')));
  writeFileSync(path.join(board, 'games.lst'),
    'Games\r\n' + line('DOOM.ZIP', 2048, '12-31-93', 'Shareware episode') +
    '-- Arcade classics --\r\n' + line('PACMAN.ZIP', 4096, '06-01-94', 'Yellow hero eats dots') +
    line('DOOM.ZIP', 4096, '01-01-95', 'Registered episodes'));
  let bulk = 'Bulk\r\n';
  for (let n = 1; n <= 130; ++n) bulk += line(`FILE${String(n).padStart(3, '0')}.ZIP`, n, '01-01-99', `Bulk file number ${n}`);
  writeFileSync(path.join(board, 'bulk.lst'), bulk);
  let huge = 'Huge\r\n';
  for (let n = 1; n <= 4010; ++n) huge += line(`BIG${String(n).padStart(4, '0')}.ZIP`, n, '01-01-99', `Big file number ${n}`);
  writeFileSync(path.join(board, 'huge.lst'), huge);
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern & <Co>"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"',
    'header_lines = 1', 'base_url = "https://bbs.example.org/"',
    '[[area]]', 'name = "utils"', 'title = "Utilities & Tools"', 'listing = "utils.lst"',
    '[[area]]', 'name = "games"', 'title = "Games"', 'listing = "games.lst"',
    '[[area]]', 'name = "bulk"', 'title = "Bulk"', 'listing = "bulk.lst"',
    '[[area]]', 'name = "huge"', 'title = "Huge"', 'listing = "huge.lst"', '',
  ].join('\n'));
  execFileSync(dirlumeBinary(), ['build', 'board.toml'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 });
  return path.join(board, 'www');
}

// Serves the folder on 127.0.0.1 at a free port.
function serve(folder) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.xml': 'application/xml' };
  const server = createServer((request, response) => {
    const file = path.join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const browsers = [
  { name: 'Chromium', launch: () => puppeteer.launch({ executablePath: chromiumPath(), headless: true, args: ['--no-sandbox', '--disable-gpu'] }) },
  { name: 'Firefox', launch: () => puppeteer.launch({ browser: 'firefox', executablePath: firefoxPath, headless: true }), skip: !existsSync(firefoxPath) && `no ${firefoxPath}` },
];

let www;
let server;
before(async () => {
  www = buildSearchBoard();
  server = await serve(www);
});
after(() => server?.close());

// What the results table shows: each row's cells' text, and its name's link.
const results = (tab) =>
  tab.$$eval('#results tbody tr', (rows) => rows.map((row) => ({
    cells: [...row.cells].map((cell) => cell.textContent),
    link: row.querySelector('td.name a')?.getAttribute('href'),
  })));

async function searchFor(tab, words) {
  await tab.$eval('#q', (input) => { input.value = ''; });
  await tab.type('#q', words);
  // The answer for the last keystroke: the count, and the table as it says.
  await tab.waitForFunction((typed) => {
    const found = document.getElementById('found').textContent;
    const table = document.getElementById('results');
    const count = /^No file/.test(found) ? 0 : parseInt(found.replace(/,/g, ''), 10);
    return document.getElementById('q').value === typed && found &&
      (count === 0 ? table.hidden : !table.hidden && table.tBodies[0].rows.length === Math.min(count, 25));
  }, { timeout: 10_000 }, words);
  return { found: await tab.$eval('#found', (o) => o.textContent), rows: await results(tab) };
}

for (const kind of browsers) {
  describe(kind.name, { skip: kind.skip }, () => {
    let browser;
    before(async () => { browser = await kind.launch(); });
    after(async () => browser?.close());

    const places = {
      'file://': (name) => pathToFileURL(path.join(www, name)).href,
      'http://127.0.0.1': (name) => `http://127.0.0.1:${server.address().port}/${name}`,
    };

    for (const [place, address] of Object.entries(places)) {
      test(`searches from ${place}`, async () => {
        const tab = await browser.newPage();
        const failures = [];
        tab.on('pageerror', (error) => failures.push(String(error)));
        try {
          await tab.goto(address('search.html'), { waitUntil: 'load' });
          await tab.waitForSelector('#search:not([hidden])');

          const cases = [
            { words: 'cafe', names: ['CAFÉ.ZIP'], why: 'an accent in the name' },
            { words: 'CAFÉ', names: ['CAFÉ.ZIP'], why: 'case and accent in the query' },
            { words: 'caf', names: ['CAFÉ.ZIP'], why: 'a prefix' },
            { words: 'recip men', names: ['CAFÉ.ZIP'], why: 'two words, both prefixes' },
            { words: 'menu', names: ['MENU.ARJ', 'CAFÉ.ZIP'], why: 'the name match first' },
            { words: 'zeppelin', names: ['CAFÉ.ZIP'], why: 'a word of a continuation line' },
            { words: 'yellow dots', names: ['PACMAN.ZIP'], why: 'a file after a heading' },
            { words: 'a&b #1%?', names: ['A&B #1%?.ZIP'], why: 'a name with &#%? and a blank' },
            { words: 'menu zeppelinx', names: [], why: 'one word that matches nothing' },
            { words: 'xyzzy', names: [], why: 'nothing found' },
          ];
          for (const c of cases) {
            const { found, rows } = await searchFor(tab, c.words);
            assert.deepEqual(rows.map((row) => row.cells[0]), c.names, `${c.words}: ${c.why}`);
            assert.equal(found, c.names.length ? `${c.names.length} file${c.names.length > 1 ? 's' : ''} found` : 'No file found');
          }
          // A word of one letter still being typed waits for the next key or Enter.
          await tab.$eval('#q', (input) => { input.value = ''; });
          await tab.type('#q', 'menu z');
          await tab.waitForFunction(() => document.getElementById('found').textContent === '2 files found');
          await tab.keyboard.press('Enter');
          await tab.waitForFunction(() => document.getElementById('found').textContent === '1 file found');
          assert.deepEqual((await results(tab)).map((row) => row.cells[0]), ['CAFÉ.ZIP']);
          await tab.$eval('#q', (input) => { input.value = ''; });
          await tab.type('#q', 'p');
          await tab.waitForFunction(() => document.getElementById('found').textContent === 'Type one more letter, or press Enter');

          const { rows: [odd] } = await searchFor(tab, 'ampersand');
          assert.deepEqual(odd.cells, ['A&B #1%?.ZIP', 'Utilities & Tools', '10 bytes', '02-01-97', 'Ampersand and friends']);
          assert.equal(odd.link, 'utils.html#f-A_26B_20_231_25_3F.ZIP');

          // Many results: the first 25, then more at the button, the focus on the first added.
          const { found, rows } = await searchFor(tab, 'bulk');
          assert.equal(found, '130 files found');
          assert.equal(rows[0].cells[0], 'FILE001.ZIP');
          await tab.click('#more button');
          await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 50);
          assert.equal(await tab.evaluate(() => document.activeElement.textContent), 'FILE026.ZIP');

          // A name met again in its area links to its own row.
          const { rows: [again] } = await searchFor(tab, 'registered');
          assert.equal(again.link, 'games.html#f-DOOM.ZIP~2');

          // A file in the second shard of an area parted into shards.
          const { rows: [big] } = await searchFor(tab, 'big4005');
          assert.deepEqual(big.cells, ['BIG4005.ZIP', 'Huge', '3.9 KB', '01-01-99', 'Big file number 4005']);
          // On the third of the area's pages of 2,000 files.
          assert.equal(big.link, 'huge-3.html#f-BIG4005.ZIP');

          // The result's link opens the file's row on its page, marked.
          await searchFor(tab, 'file120');
          await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.click('#results td.name a')]);
          assert.ok(tab.url().endsWith('bulk.html#f-FILE120.ZIP'), tab.url());
          await tab.waitForFunction(() => {
            const row = document.querySelector('tr:target');
            const box = row?.getBoundingClientRect();
            return row?.id === 'f-FILE120.ZIP' && box.top >= 0 && box.bottom <= innerHeight;
          }, { timeout: 5_000 });
          assert.notEqual(await tab.$eval('tr:target td', (td) => getComputedStyle(td).backgroundColor), 'rgba(0, 0, 0, 0)');
          assert.deepEqual(failures, []);
        } finally {
          await tab.close();
        }
      });
    }

    test('search.html?q= opens with the results, and an area page carries its words there', async () => {
      const tab = await browser.newPage();
      try {
        await tab.goto(`${places['file://']('search.html')}?q=${encodeURIComponent('Café menus')}`, { waitUntil: 'load' });
        await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 1);
        assert.equal(await tab.$eval('#q', (input) => input.value), 'Café menus');

        await tab.goto(places['http://127.0.0.1']('utils.html'), { waitUntil: 'load' });
        await tab.type('#filter', 'zep tim');
        const link = await tab.$eval('#board-search', (a) => a.href);
        assert.equal(link, places['http://127.0.0.1']('search.html?q=zep%20tim'));
        await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.click('#board-search')]);
        await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 1);
        assert.deepEqual((await results(tab)).map((row) => row.cells[0]), ['CAFÉ.ZIP']);
      } finally {
        await tab.close();
      }
    });

    test('the permalink of an area page opens at its row', async () => {
      const tab = await browser.newPage();
      try {
        await tab.setViewport({ width: 1024, height: 600 });
        await tab.goto(`${places['file://']('bulk.html')}#f-FILE125.ZIP`, { waitUntil: 'load' });
        await tab.waitForFunction(() => {
          const row = document.querySelector('tr:target');
          const box = row?.getBoundingClientRect();
          return row?.id === 'f-FILE125.ZIP' && box.top >= 0 && box.bottom <= innerHeight && scrollY > 0;
        }, { timeout: 5_000 });
      } finally {
        await tab.close();
      }
    });
  });
}

test('the Nu Html Checker finds nothing in the search page and the pages that link it from their heads',
  { skip: !(existsSync(vnuJar) && existsSync(java)) && 'no Java or no vnu-jar' }, () => {
    const pages = ['search.html', 'index.html', 'new.html', 'utils.html'].map((name) => path.join(www, name));
    const run = spawnSync(java, ['-jar', vnuJar, '--format', 'json', '--also-check-css', ...pages], { encoding: 'utf8', timeout: 180_000 });
    assert.ok(run.status === 0 || run.status === 1, run.stderr);
    const messages = JSON.parse(run.stderr).messages.map((m) => `${path.basename(m.url ?? '')}: ${m.type}: ${m.message}`);
    assert.deepEqual(messages, []);
    for (const page of pages) assert.match(readFileSync(page, 'utf8'), /<link rel="search" type="application\/opensearchdescription\+xml"/);
  });

describe('Chromium: accessible', () => {
  let browser;
  before(async () => { browser = await browsers[0].launch(); });
  after(async () => browser?.close());

  for (const scheme of ['light', 'dark']) {
    test(`axe finds nothing, with results and without, in the ${scheme} scheme`, async () => {
      const tab = await browser.newPage();
      try {
        await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        for (const query of ['', '?q=bulk', '?q=xyzzy']) {
          await tab.goto(pathToFileURL(path.join(www, 'search.html')).href + query, { waitUntil: 'load' });
          await tab.waitForFunction((q) => !q || document.getElementById('found').textContent, {}, query);
          await tab.addScriptTag({ path: axeScript });
          const violations = await tab.evaluate(async () =>
            (await globalThis.axe.run(document, { resultTypes: ['violations'] })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
          assert.deepEqual(violations, [], query);
        }
      } finally {
        await tab.close();
      }
    });
  }

  test('at 360 pixels the page does not scroll sideways, and every result is reached by the keyboard', async () => {
    const tab = await browser.newPage();
    try {
      await tab.setViewport({ width: 360, height: 640 });
      await tab.goto(`${pathToFileURL(path.join(www, 'search.html')).href}?q=menu`, { waitUntil: 'load' });
      await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length === 2);
      assert.ok(await tab.evaluate(() => document.documentElement.scrollWidth <= innerWidth));
      await tab.focus('#q');
      const reached = [];
      for (let n = 0; n < 4; ++n) {
        await tab.keyboard.press('Tab');
        reached.push(await tab.evaluate(() => document.activeElement.textContent));
      }
      assert.deepEqual(reached, ['MENU.ARJ', 'Utilities & Tools', 'CAFÉ.ZIP', 'Utilities & Tools']);
    } finally {
      await tab.close();
    }
  });

  test('without scripts the page says it needs them and links to the index', async () => {
    const tab = await browser.newPage();
    try {
      await tab.setJavaScriptEnabled(false);
      await tab.goto(pathToFileURL(path.join(www, 'search.html')).href, { waitUntil: 'load' });
      const note = await tab.$eval('noscript p, p.needs-script', (p) => ({ text: p.textContent, shown: p.getClientRects().length > 0, link: p.querySelector('a').getAttribute('href') }));
      assert.match(note.text, /needs scripts/);
      assert.equal(note.link, 'index.html');
      assert.equal(await tab.$eval('#search', (form) => form.getClientRects().length), 0, 'the form stays hidden');
    } finally {
      await tab.close();
    }
  });
});

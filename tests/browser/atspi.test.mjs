// The modern page as a screen reader on Linux reads it: the accessibility
// tree of Firefox and of WebKitGTK (MiniBrowser) over AT-SPI, read by
// lib/atspi_table.py, on a page of 2,000 files with second description
// lines and headings. Every row of the table must have the name, size, date
// and description of its file as its cells, as loaded, scrolled to the end,
// sorted both ways and filtered, and the column heads their text alone.
//
// Run by atspi.sh, inside xvfb-run and dbus-run-session: the browsers get a
// window and the accessibility bus of their own. Firefox is driven by
// puppeteer-core over WebDriver BiDi, MiniBrowser by WebKitWebDriver; the
// WebKit half is skipped where webkit2gtk-driver is not installed.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import puppeteer from 'puppeteer-core';

import { convertManyFiles, manyFiles, readableSize } from './fixtures/many_files.mjs';
import { firefoxPath, pageUrl, sourceDir } from './lib/pages.mjs';

const fileCount = 2000;
const headingEvery = 500;
const title = `Many files (${fileCount})`;
const { files, headings } = manyFiles(fileCount, headingEvery);
const python = process.env.DIRLUME_PYTHON || '/usr/bin/python3';
const reader = path.join(sourceDir, 'tests/browser/lib/atspi_table.py');
const miniBrowser = process.env.DIRLUME_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const webDriver = process.env.DIRLUME_WEBKITWEBDRIVER || '/usr/bin/WebKitWebDriver';
const stateTime = 90_000; // the most a browser may take to bring its tree up to date

// ---- What the listing says ----

const blanks = (text) => text.replace(/\s+/g, ' ').trim();
const head = ['File', 'Size', 'Date', 'Description'];
const cellsOf = (file) => [file.name, readableSize(file.size), file.date, blanks([file.description, ...file.more].join('\n'))];
const listingOrder = () => {
  const rows = [head];
  files.forEach((file, at) => {
    if (headings.has(at)) rows.push([headings.get(at)]);
    rows.push(cellsOf(file));
  });
  return rows;
};
const bySize = (descending) => [head, ...[...files].sort((a, b) => (descending ? b.size - a.size : a.size - b.size)).map(cellsOf)];
const holding = (query) => [head, ...files.filter((file) => [file.name, file.description, ...file.more].join('\n').toLowerCase().includes(query)).map(cellsOf)];

// ---- What the browser's tree says ----

const run = promisify(execFile);

// The table's rows over AT-SPI, each as its cells' texts, blanks folded.
async function treeRows(application) {
  const { stdout } = await run(python, [reader, application, title], { maxBuffer: 64 << 20, timeout: 120_000 });
  const table = JSON.parse(stdout);
  return { rows: table.rows.map((row) => row.cells.map(blanks)), stray: table.stray };
}

// Reads the tree until it shows `expected` or the browser has had its time;
// then compares what it read last.
async function expectTree(application, expected, what) {
  const end = Date.now() + stateTime;
  let seen;
  do {
    try {
      seen = await treeRows(application);
    } catch (error) {
      seen = { rows: [], stray: 0, error };
    }
    if (JSON.stringify(seen.rows) === JSON.stringify(expected) && seen.stray === 0) return;
    await new Promise((done) => setTimeout(done, 2000));
  } while (Date.now() < end);
  if (seen.error) throw seen.error;
  const empty = seen.rows.filter((cells) => cells.every((cell) => cell === '')).length;
  assert.equal(seen.stray, 0, `${what}: nothing but rows in the table`);
  assert.equal(empty, 0, `${what}: ${empty} of ${seen.rows.length} rows without any text`);
  assert.deepEqual(seen.rows, expected, what);
}

// ---- The browsers ----

// Firefox with a window, its accessibility on as for a screen reader.
async function firefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath(),
    headless: false,
    env: { ...process.env, GNOME_ACCESSIBILITY: '1' },
  });
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1024, height: 768 });
  return {
    application: 'Firefox',
    goto: (url) => tab.goto(url, { waitUntil: 'load' }),
    run: (script) => tab.evaluate(script),
    click: (selector) => tab.click(selector),
    type: (selector, text) => tab.type(selector, text),
    close: () => browser.close(),
  };
}

const freePort = () =>
  new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });

// MiniBrowser driven by WebKitWebDriver over WebDriver's HTTP commands.
async function webkit() {
  const port = await freePort();
  const driver = spawn(webDriver, [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const answer = await fetch(base + where, { method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
    const json = await answer.json();
    if (!answer.ok) throw new Error(`WebKitWebDriver ${where}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  let session;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } },
      });
    } catch (error) {
      if (tries > 50) throw error;
      await new Promise((done) => setTimeout(done, 200));
    }
  }
  const at = `/session/${session.sessionId}`;
  const element = async (selector) => Object.values(await call('POST', `${at}/element`, { using: 'css selector', value: selector }))[0];
  return {
    application: 'MiniBrowser',
    goto: (url) => call('POST', `${at}/url`, { url }),
    run: (script) => call('POST', `${at}/execute/sync`, { script: `return (${script})()`, args: [] }),
    click: async (selector) => call('POST', `${at}/element/${await element(selector)}/click`, {}),
    type: async (selector, text) => call('POST', `${at}/element/${await element(selector)}/value`, { text }),
    close: async () => {
      await call('DELETE', at).catch(() => {});
      driver.kill();
    },
  };
}

let page;
before(() => {
  page = convertManyFiles(fileCount, headingEvery);
});

const engines = [
  { name: 'Firefox', start: firefox },
  {
    name: 'WebKitGTK',
    start: webkit,
    skip: [webDriver, miniBrowser].filter((program) => !existsSync(program)).map((program) => `${program} is missing (webkit2gtk-driver)`)[0],
  },
];

for (const engine of engines) {
  describe(`${engine.name} over AT-SPI`, { skip: engine.skip }, () => {
    let browser;
    before(async () => {
      browser = await engine.start();
      await browser.goto(pageUrl(page));
    });
    after(async () => browser?.close());

    test('as loaded: every row in listing order, the headings as rows of one header cell', async () => {
      await expectTree(browser.application, listingOrder(), 'as loaded');
    });

    test('scrolled to the end', async () => {
      await browser.run(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await expectTree(browser.application, listingOrder(), 'scrolled to the end');
    });

    test('sorted by size, then the other way, the head named by its text alone', async () => {
      await browser.run(() => window.scrollTo(0, 0));
      await browser.click('#files thead th.size button');
      await expectTree(browser.application, bySize(false), 'sorted by size');
      await browser.click('#files thead th.size button');
      await expectTree(browser.application, bySize(true), 'sorted by size, largest first');
    });

    test('filtered, and still sorted', async () => {
      await browser.type('#filter', 'kestrel');
      const kept = new Set(holding('kestrel').map((cells) => cells[0]));
      await expectTree(browser.application, bySize(true).filter((cells) => kept.has(cells[0])), 'filtered');
    });
  });
}

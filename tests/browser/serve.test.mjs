// `dirlume serve` in headless Chromium: an open page reloads itself after
// the rebuild that a changed listing starts, for the modern page and the
// classic one, with no script error and no failed request.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { dirlumeBinary, launchBrowser, scratchDir } from './lib/pages.mjs';

// How long a rebuild and the reload after it may take; the program aims
// at well under a second, the rest is for a loaded machine.
const reloadLimit = 10_000;

const line = (name, size, when, text) => `${name.padEnd(12)} ${String(size).padStart(8)}  ${when.padEnd(8)} ${text}\r\n`;

let browser;
let server;
let origin;
// What the server said, for a failure's message.
let said = '';
const board = path.join(scratchDir(), 'served');

before(async () => {
  mkdirSync(board, { recursive: true });
  writeFileSync(path.join(board, 'modern.lst'), 'Modern\r\n' + line('FIRST.ZIP', 100, '01-15-96', 'First'));
  writeFileSync(path.join(board, 'classic.lst'), 'Classic\r\n' + line('FIRST.ZIP', 100, '01-15-96', 'First'));
  const site = (format, name) => [`format = "${format}"`, 'title = "Served"', `output = "www-${name}"`,
    'link_prefix = "files/"', 'header_lines = 1', '[[area]]', `name = "${name}"`, `title = "${name}"`,
    `listing = "${name}.lst"`, ''].join('\n');
  writeFileSync(path.join(board, 'modern.toml'), site('modern', 'modern'));
  writeFileSync(path.join(board, 'classic.toml'), site('classic', 'classic'));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Starts `dirlume serve SITE --port 0` and gives the address it names.
async function startServe(siteFile) {
  server = spawn(dirlumeBinary(), ['serve', siteFile, '--port', '0'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  said = '';
  server.stderr.on('data', (data) => { said += data; });
  server.stdout.on('data', (data) => { said += data; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address announced: ${said}`)), 20_000);
    server.stdout.on('data', (data) => {
      output += data;
      const found = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
  });
}

async function stopServe() {
  const ended = new Promise((resolve) => server.on('exit', (code) => resolve(code)));
  server.kill('SIGINT');
  return ended;
}

for (const name of ['modern', 'classic']) {
  test(`the ${name} page reloads itself after its listing changes`, async () => {
    origin = await startServe(`${name}.toml`);
    const tab = await browser.newPage();
    const failures = [];
    tab.on('pageerror', (error) => failures.push(error));
    tab.on('requestfailed', (request) => failures.push(new Error(`request failed: ${request.url()}`)));
    try {
      await tab.goto(`${origin}${name}.html`, { waitUntil: 'load' });
      assert.match(await tab.content(), /first\.zip/i);
      // Kept only until the page is loaded again.
      await tab.evaluate(() => { window.beforeTheReload = true; });
      writeFileSync(path.join(board, `${name}.lst`),
        `${name}\r\n` + line('FIRST.ZIP', 100, '01-15-96', 'First') + line('SECOND.ARJ', 200, '02-02-96', 'Second'));
      // Looked at again and again, across the reload: while one page goes
      // and the next comes, there is no content to take.
      const deadline = Date.now() + reloadLimit;
      let shown = '';
      while (Date.now() < deadline && !/second\.arj/i.test(shown)) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        shown = await tab.evaluate(() => document.body?.textContent ?? '').catch(() => '');
      }
      assert.match(shown, /second\.arj/i, `the page shows the new file; the server said: ${said}`);
      assert.equal(await tab.evaluate(() => window.beforeTheReload), undefined, 'the page was loaded again');
      assert.deepEqual(failures.map(String), [], 'no script error and no failed request');
    } finally {
      await tab.close();
      assert.equal(await stopServe(), 0, 'Ctrl-C stops it with status 0');
    }
  });
}

// A board whose downloads are on disk in upper case while its listing names
// them in lower case, as a DOS board moved to a Linux server is: built by
// the real program, served over HTTP on 127.0.0.1 and opened in headless
// Chromium, every link must give its file; `sha256sum -c` accepts the
// area's SHA256SUMS in the files folder; a removed file is shown as not
// available, an unlisted one is reported, and a link out of the folder is
// neither listed nor checksummed.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { dirlumeBinary, launchBrowser, scratchDir } from './lib/pages.mjs';

const board = path.join(scratchDir(), 'files-board');
const www = path.join(board, 'www');
const folder = path.join(www, 'files', 'utils');
const downloads = { 'ARJ.EXE': randomBytes(3000), 'PKZ.ZIP': randomBytes(70000), 'MY FILE.TXT': randomBytes(10) };
const line = (name, size, text) => `${name.padEnd(12)} ${String(size).padStart(8)}  01-15-96 ${text}\r\n`;

let build;
let server;
let browser;
let origin;

before(async () => {
  mkdirSync(folder, { recursive: true });
  for (const [name, bytes] of Object.entries(downloads)) writeFileSync(path.join(folder, name), bytes);
  writeFileSync(path.join(folder, 'NEW.ZIP'), 'uploaded, never listed');
  symlinkSync('/etc/shadow', path.join(folder, 'SHADOW'));
  writeFileSync(path.join(board, 'utils.lst'), 'Utilities\r\n' + line('arj.exe', 3000, 'Packer') +
    line('pkz.zip', 70000, 'Zip') + line('gone.zip', 10, 'Removed from disk') + line('my file.txt', 10, 'Blank'));
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"',
    'files = "www/files/{name}"', 'header_lines = 1', '[[area]]', 'name = "utils"', 'title = "Utilities"',
    'listing = "utils.lst"', '',
  ].join('\n'));
  build = spawnSync(dirlumeBinary(), ['build', '--verbose', 'board.toml'], { cwd: board, encoding: 'utf8', timeout: 60_000 });

  server = createServer((request, response) => {
    const file = path.join(www, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    try {
      const bytes = readFileSync(file);
      response.writeHead(200, { 'content-type': file.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream' });
      response.end(bytes);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

test('the build reports the unlisted file and skips the link out of the folder', () => {
  assert.equal(build.status, 0, build.stderr);
  assert.match(build.stdout, /not listed: .*NEW\.ZIP/);
  assert.match(build.stderr, /skipped .*SHADOW: a link that leads outside the folder/);
  assert.match(build.stderr, /1 file in the files folders that no listing names/);
});

test('every link of the page opens its file over HTTP; the removed file has none', async () => {
  const tab = await browser.newPage();
  try {
    await tab.goto(`${origin}/utils.html`, { waitUntil: 'load' });
    const rows = await tab.$$eval('#files tbody tr', (trs) =>
      trs.map((tr) => ({ name: tr.cells[0].querySelector('a:not(.details)')?.textContent ?? tr.cells[0].textContent,
                         href: tr.querySelector('td.name a:not(.details)')?.href ?? null,
                         details: tr.querySelector('td.name a.details')?.href ?? null,
                         unavailable: tr.classList.contains('unavailable') })));
    assert.deepEqual(rows.map((row) => [row.name.replace(/ \(not available\)$/, ''), row.href !== null, row.unavailable]),
      [['arj.exe', true, false], ['pkz.zip', true, false], ['gone.zip', false, true], ['my file.txt', true, false]]);
    const onDisk = { 'arj.exe': 'ARJ.EXE', 'pkz.zip': 'PKZ.ZIP', 'my file.txt': 'MY FILE.TXT' };
    for (const row of rows.filter((r) => r.href)) {
      const got = await tab.evaluate(async (href) => {
        const response = await fetch(href);
        return { status: response.status, bytes: [...new Uint8Array(await response.arrayBuffer())] };
      }, row.href);
      assert.equal(got.status, 200, `${row.href} is served`);
      assert.deepEqual(Buffer.from(got.bytes), downloads[onDisk[row.name]], `${row.href} gives ${onDisk[row.name]}`);
    }
    // Each file's own page: its download link gives the file, and its link
    // back leads to its row.
    for (const row of rows.filter((r) => r.href)) {
      await tab.goto(row.details, { waitUntil: 'load' });
      const links = await tab.$eval('p.download a', (a) => a.href);
      assert.equal(links, row.href, `${row.details} downloads what the row links to`);
      const back = await tab.$eval('p.back a', (a) => a.href);
      await tab.goto(back, { waitUntil: 'load' });
      const target = await tab.evaluate(() => document.querySelector(':target td.name a')?.textContent);
      assert.equal(target, row.name, `${back} is the row of ${row.name}`);
    }
  } finally {
    await tab.close();
  }
});

test('sha256sum -c accepts SHA256SUMS in the files folder, which holds no file from outside it', () => {
  const sums = path.join(www, 'utils', 'SHA256SUMS');
  const checked = execFileSync('sha256sum', ['-c', '--strict', sums], { cwd: folder, encoding: 'utf8' });
  assert.deepEqual(checked.trim().split('\n').sort(),
    ['ARJ.EXE: OK', 'MY FILE.TXT: OK', 'NEW.ZIP: OK', 'PKZ.ZIP: OK']);
  assert.doesNotMatch(readFileSync(sums, 'utf8'), /SHADOW/);
  const list = JSON.parse(readFileSync(path.join(www, 'utils.json'), 'utf8'));
  assert.deepEqual(list.files.map((file) => [file.name, file.available ?? true, typeof file.sha256]),
    [['arj.exe', true, 'string'], ['pkz.zip', true, 'string'], ['gone.zip', false, 'undefined'],
     ['my file.txt', true, 'string']]);
});

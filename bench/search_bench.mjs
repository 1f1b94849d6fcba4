// The board's search in headless Chromium and Firefox, on a board that
// bench/run_search_benchmark.sh built, served from 127.0.0.1 with caching
// off and each run in a fresh browser context:
//   first results  the bytes transferred (resource timing: the page and
//                  every script it loaded) from the page's start until the
//                  first results of a two-word query typed a key every
//                  60 ms are shown; target <= 300 kB
//   keystroke      each later key of the query, from the input event to the
//                  results painted (a double requestAnimationFrame after
//                  the table and the count changed); target <= 50 ms, the
//                  slowest of all keys counts
//   load           navigation start to the first frame after the load event,
//                  the search page against an empty page of its size,
//                  loaded one after the other in each run; the median of
//                  the runs' ratios; target <= 1.25 x
// Best of N runs (5) for the first two. Prints a Markdown table; exits 1
// when a target is missed.
//
//   node bench/search_bench.mjs FOLDER [--runs N]
// Environment: DIRLUME_CHROMIUM (/usr/bin/chromium), DIRLUME_FIREFOX
// (/usr/bin/firefox-esr; left out when missing).
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { parseArgs } from 'node:util';

import puppeteer from 'puppeteer-core';

const { values: options, positionals } = parseArgs({ options: { runs: { type: 'string', default: '5' } }, allowPositionals: true });
const folder = path.resolve(positionals[0] ?? 'www');
const runs = Number(options.runs);
const targets = { firstKiB: 300, keystroke: 50, loadRatio: 1.25 };
// Two words typed key by key, then more keys that narrow the query.
const firstQuery = 'pack driv';
const laterKeys = 'er';
// The first query is typed as a quick typist types: a key every 60 ms.
const typingDelay = 60;

// An empty page of the search page's size.
const searchBytes = statSync(path.join(folder, 'search.html')).size;
const emptyStart = '<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Empty</title></head><body><!--';
const emptyEnd = '--></body></html>\n';
writeFileSync(path.join(folder, 'empty.html'), emptyStart + 'x'.repeat(Math.max(0, searchBytes - emptyStart.length - emptyEnd.length)) + emptyEnd);

const server = createServer((request, response) => {
  const file = path.join(folder, new URL(request.url, 'http://x').pathname);
  if (!file.startsWith(folder) || !existsSync(file)) return response.writeHead(404).end();
  response.writeHead(200, { 'content-type': file.endsWith('.js') ? 'text/javascript' : 'text/html; charset=utf-8', 'cache-control': 'no-store' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = (name) => `http://127.0.0.1:${server.address().port}/${name}`;

const browsers = [
  { name: 'Chromium', launch: () => puppeteer.launch({ protocolTimeout: 60_000, executablePath: process.env.DIRLUME_CHROMIUM || '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] }) },
];
const firefox = process.env.DIRLUME_FIREFOX || '/usr/bin/firefox-esr';
if (existsSync(firefox)) browsers.push({ name: 'Firefox', launch: () => puppeteer.launch({ protocolTimeout: 60_000, browser: 'firefox', executablePath: firefox, headless: true }) });

// Types one key into the field as an input event and gives the time until
// the results are painted: the count written (every answer writes it),
// then, when files were found, the rows put in, then a double
// requestAnimationFrame.
const keyTime = (tab, key) => tab.evaluate((key) => new Promise((resolve) => {
  const input = document.getElementById('q');
  const found = document.getElementById('found');
  const body = document.querySelector('#results tbody');
  let counted = false;
  const start = performance.now();
  const painted = () => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
  const watch = new MutationObserver((changes) => {
    if (changes.some((change) => found.contains(change.target))) counted = true;
    const rowsIn = changes.some((change) => change.target === body);
    if (counted && (rowsIn || !/\d files? found/.test(found.textContent))) {
      watch.disconnect();
      painted();
    }
  });
  watch.observe(found, { childList: true, characterData: true, subtree: true });
  watch.observe(body, { childList: true });
  input.value += key;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}), key);

const transferred = (tab) => tab.evaluate(() => [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
  .reduce((sum, entry) => sum + (entry.transferSize || entry.encodedBodySize || 0), 0));

const loadTime = (tab, name) => tab.evaluate(() => 0).then(async () => {
  await tab.goto(address(name), { waitUntil: 'load' });
  return tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())))));
});

const rows = [];
let missed = false;
for (const kind of browsers) {
  const browser = await kind.launch();
  const best = { firstKiB: Infinity, keystroke: Infinity, results: 0 };
  const loads = [];
  try {
    for (let run = 0; run < runs; ++run) {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      await tab.goto(address('search.html'), { waitUntil: 'load' });
      await tab.waitForSelector('#search:not([hidden])');
      await tab.type('#q', firstQuery, { delay: typingDelay });
      await tab.waitForFunction(() => document.querySelectorAll('#results tbody tr').length > 0, { timeout: 30_000 });
      best.firstKiB = Math.min(best.firstKiB, (await transferred(tab)) / 1024);
      let slowest = 0;
      for (const key of laterKeys) slowest = Math.max(slowest, await keyTime(tab, key));
      best.keystroke = Math.min(best.keystroke, slowest);
      best.results = await tab.$eval('#found', (o) => o.textContent);
      // Both pages twice, in turn; each the faster of its two.
      const times = { search: Infinity, empty: Infinity };
      for (let turn = 0; turn < 2; ++turn) {
        times.search = Math.min(times.search, await loadTime(tab, 'search.html'));
        times.empty = Math.min(times.empty, await loadTime(tab, 'empty.html'));
      }
      loads.push(times);
      await context.close();
    }
  } finally {
    await browser.close();
  }
  const median = (values) => { const sorted = [...values].sort((a, b) => a - b); const mid = sorted.length >> 1; return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2; };
  const ratio = median(loads.map((times) => times.search / times.empty));
  best.search = median(loads.map((times) => times.search));
  best.empty = median(loads.map((times) => times.empty));
  const verdict = (ok) => { if (!ok) missed = true; return ok ? 'met' : 'MISSED'; };
  rows.push(`| ${kind.name} | ${best.firstKiB.toFixed(0)} kB (${verdict(best.firstKiB <= targets.firstKiB)}) | ` +
    `${best.keystroke.toFixed(1)} ms (${verdict(best.keystroke <= targets.keystroke)}) | ` +
    `${best.search.toFixed(0)} / ${best.empty.toFixed(0)} ms = ${ratio.toFixed(2)} (${verdict(ratio <= targets.loadRatio)}) | ${best.results} |`);
}
server.close();

console.log(`\nQuery "${firstQuery}", then "${laterKeys}" key by key; best of ${runs} runs (the load: the median of their ratios, and of their times).\n`);
console.log(`| Browser | Transferred until the first results (<= ${targets.firstKiB} kB) | Slowest later keystroke (<= ${targets.keystroke} ms) | Load: search page / empty page (<= ${targets.loadRatio}) | Found |`);
console.log('| --- | --- | --- | --- | --- |');
for (const row of rows) console.log(row);
process.exit(missed ? 1 : 0);

// The modern page in Chromium and Firefox against a floor: the same rows as
// a bare table with no style and no script, loaded in the same run, each
// browser with its accessibility off and on.
//
//   node bench/browser_bench.mjs [--dirlume PATH] [--generator PATH] [--runs N] [--files N,N]
//                                [--browsers chromium,firefox] [--accessibility off,on] [--page-files N] [--steps]
//
// For pages of 2,000 and 20,000 files (cut from bench/generate_listing's
// listing) it measures, the median of N rounds (5):
//   load       navigation start to the first frame after the load event
//              (the load event, then a double requestAnimationFrame), for
//              the modern page and the floor; target: modern <= 1.25 x floor
//   sort       a click on a column header to the finished layout after the
//              last change of the table it causes; target <= 100 ms
//   keystroke  one key in the search field, from the key event's time
//              stamp to the finished layout after the last change it causes
//              to the rows (the count, written once the typing pauses, is
//              left out); target <= 16 ms
// The floor is sorted and searched too, in the same run, by the least
// script that could do it: its file rows sorted by their names' texts and
// put back with one replaceChildren, and the rows that do not hold the
// key's text taken out one by one; each timed from the call to the forced
// layout after it (the modern page's keystroke starts earlier, at the key
// event). They say what the same change of the same rows costs a plain
// table on this machine now; the table gives each ratio, which the load of
// the machine moves less than the times themselves.
// "Finished layout": each batch of changes to the table or the count is
// followed by a forced synchronous layout, and the time after it counts; the
// measurement ends one double requestAnimationFrame after the changes stop.
// The targets of the sort and the keystroke hold at 2,000 files (with the
// accessibility on too); at 20,000 they are 250 and 50 ms, accessibility off.
// A count of more than --page-files files (2000, a board's default; 0 for
// none) is measured a second time as a board writes it by default: its
// first numbered page (convert --page-files), against the floor of the same
// rows, held to the targets of the whole count.
// Prints a Markdown table; exits 1 when a target is missed.
//
// --steps adds a table of where the time of each change goes, timed in the
// page (median of N loads): the search typed ("z"), narrowed ("zm") and
// cleared, then a sort by name, each split into the script (the event's
// handler, run synchronously), the style (getComputedStyle of the table's
// last row, which in Firefox also builds the new rows' boxes), the layout
// (a forced one) and the two frames after it (painting, and in Chromium
// with the accessibility on, the tree sent to the screen reader).
//
// Accessibility on: Chromium with --force-renderer-accessibility, as when a
// screen reader runs; Firefox with GNOME_ACCESSIBILITY=1, which builds its
// accessibility tree as for a screen reader over AT-SPI. Firefox runs with a
// window where DISPLAY names an X server (run the bench under
// `xvfb-run -a dbus-run-session`), otherwise headless, with the accessibility
// off and on alike.
//
// Environment: DIRLUME_BINARY, DIRLUME_GENERATE_LISTING (else BUILD_DIR,
// default build-bench, holds both), DIRLUME_CHROMIUM (/usr/bin/chromium),
// DIRLUME_FIREFOX (/usr/bin/firefox-esr).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import puppeteer from 'puppeteer-core';

import { decodeCp437 } from '../tests/browser/lib/cp437.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const buildDir = path.resolve(repo, process.env.BUILD_DIR ?? 'build-bench');
const { values: options } = parseArgs({
  options: {
    dirlume: { type: 'string', default: process.env.DIRLUME_BINARY ?? path.join(buildDir, 'dirlume') },
    generator: { type: 'string', default: process.env.DIRLUME_GENERATE_LISTING ?? path.join(buildDir, 'bench/generate_listing') },
    runs: { type: 'string', default: '5' },
    files: { type: 'string', default: '2000,20000' },
    browsers: { type: 'string', default: 'chromium,firefox' },
    accessibility: { type: 'string', default: 'off,on' },
    keep: { type: 'boolean', default: false },
    'page-files': { type: 'string', default: '2000' },
    steps: { type: 'boolean', default: false },
  },
});
const runs = Number(options.runs);
const fileCounts = options.files.split(',').map(Number);
const browserNames = options.browsers.split(',');
const accessibilityStates = options.accessibility.split(',');
const pageFiles = Number(options['page-files']);
// The targets by number of files; where one is missing there is none.
const targets = {
  2000: { loadRatio: 1.25, sort: 100, keystroke: 16, accessibility: true },
  20000: { sort: 250, keystroke: 50, accessibility: false },
};
const headerLines = 4;
const searchKey = 'z';

const work = mkdtempSync(path.join(tmpdir(), 'dirlume-browser-bench-'));
if (!options.keep) process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// ---- The pages ----

const isFileLine = (line) => /^(\d\d-\d\d-\d\d|OFF-LINE|DELETED )/.test(line.slice(23, 31).padEnd(8));

// The generator's listing cut after `count` files (with their secondary lines).
function listingOf(count) {
  const big = path.join(work, 'big.lst');
  execFileSync(options.generator, [String(count * 220 + 4096), big]);
  const lines = readFileSync(big, 'latin1').split('\r\n');
  const kept = [];
  let files = 0;
  for (const [at, line] of lines.entries()) {
    if (at >= headerLines && isFileLine(line) && ++files > count) break;
    kept.push(line);
  }
  if (files < count) throw new Error(`the generated listing holds only ${files} files`);
  const listing = path.join(work, `files-${count}.lst`);
  writeFileSync(listing, kept.join('\r\n') + '\r\n', 'latin1');
  return { listing, lines: kept };
}

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const encodeName = (name) =>
  [...Buffer.from(name.toLowerCase(), 'utf8')]
    .map((b) => (/[A-Za-z0-9\-._~]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : `%${b.toString(16).toUpperCase().padStart(2, '0')}`))
    .join('');

// The floor: the same rows, a bare table, no style, no script.
function floorPage(lines, count) {
  const rows = [];
  for (const line of lines.slice(headerLines)) {
    if (isFileLine(line)) {
      const name = decodeCp437(Buffer.from(line.slice(0, 12).trim(), 'latin1'));
      const cell = (text) => escape(decodeCp437(Buffer.from(text.trim(), 'latin1')));
      rows.push([`<tr><td><a href="files/${encodeName(name)}">${escape(name)}</a></td><td>${cell(line.slice(13, 21))}</td>`,
        `<td>${cell(line.slice(23, 31))}</td><td>${cell(line.slice(32))}`]);
    } else if (line.startsWith(' ') && line.includes('|') && rows.length) {
      rows.at(-1).push(`<br>${escape(decodeCp437(Buffer.from(line.slice(line.indexOf('|') + 1).trim(), 'latin1')))}`);
    } else if (line.trim() !== '') {
      rows.push([`<tr><td colspan="4">${escape(decodeCp437(Buffer.from(line, 'latin1')))}`]);
    }
  }
  const page = path.join(work, `floor-${count}.html`);
  writeFileSync(page, `<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>Floor</title>\n</head>\n<body>\n<table>\n` +
    `<thead><tr><th>File</th><th>Size</th><th>Date</th><th>Description</th></tr></thead>\n<tbody>\n` +
    rows.map((row) => `${row.join('')}</td></tr>`).join('\n') + '\n</tbody>\n</table>\n</body>\n</html>\n');
  return page;
}

function modernPage(listing, count, paged = 0) {
  const page = path.join(work, paged ? `modern-${count}-paged.html` : `modern-${count}.html`);
  execFileSync(options.dirlume, ['convert', listing, '--output', page, '--title', `${count} files`, '--link-prefix', 'files/',
    '--back-text', 'Back', '--back-link', 'index.html', '--header-lines', String(headerLines), '--format', 'modern',
    ...(paged ? ['--page-files', String(paged)] : [])]);
  return page;
}

// The lines of the listing up to its `count`th file, with its secondary lines.
function firstFiles(lines, count) {
  let files = 0;
  const end = lines.findIndex((line, at) => at >= headerLines && isFileLine(line) && ++files > count);
  return end < 0 ? lines : lines.slice(0, end);
}

// ---- The browsers ----

const executables = {
  chromium: process.env.DIRLUME_CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.DIRLUME_FIREFOX || '/usr/bin/firefox-esr',
};

function launch(name, accessibility) {
  if (name === 'chromium') {
    return puppeteer.launch({
      executablePath: executables.chromium,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
        ...(accessibility ? ['--force-renderer-accessibility'] : [])],
    });
  }
  const env = { ...process.env };
  if (accessibility) env.GNOME_ACCESSIBILITY = '1';
  else delete env.GNOME_ACCESSIBILITY;
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: executables.firefox,
    headless: !process.env.DISPLAY,
    env,
    extraPrefsFirefox: { 'accessibility.force_disabled': accessibility ? -1 : 1, 'privacy.reduceTimerPrecision': false },
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// ---- The measurements ----

// Put into every page before its own scripts: the time of the first frame
// after the load event, and a recorder of the finished layout after each
// batch of changes.
function instrument() {
  const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  window.__bench = { loaded: null, lastLayout: null, start: null };
  window.addEventListener('load', () => frames().then(() => { window.__bench.loaded = performance.now(); }));
  window.__bench.watch = () => {
    // The count of files shown is written once the typing pauses, on
    // purpose later than the rows: its writes are left out.
    const counted = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement)?.closest('#shown');
    const observer = new MutationObserver((records) => {
      if (records.every((record) => counted(record.target))) return;
      void document.body.offsetHeight; // the layout, done now
      window.__bench.lastLayout = performance.now();
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    return observer;
  };
  // Waits until nothing has changed for a double frame (at most 5 s).
  window.__bench.settle = async () => {
    const end = performance.now() + 5000;
    let seen;
    do {
      seen = window.__bench.lastLayout;
      await frames();
    } while (seen !== window.__bench.lastLayout && performance.now() < end);
    return window.__bench.lastLayout;
  };
}

async function load(browser, page) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.evaluateOnNewDocument(instrument);
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.__bench.loaded !== null);
  return { tab, loaded: await tab.evaluate(() => window.__bench.loaded) };
}

async function sortTime(tab) {
  return tab.evaluate(async () => {
    window.__bench.watch();
    window.__bench.lastLayout = null;
    const start = performance.now();
    document.querySelector('#files thead th.name button').click();
    const last = await window.__bench.settle();
    const sorted = document.querySelector('#files thead th.name').getAttribute('aria-sort');
    if (last === null || sorted !== 'ascending') throw new Error(`the click did not sort (aria-sort ${sorted})`);
    return last - start;
  });
}

async function keystrokeTime(tab) {
  await tab.focus('#filter');
  await tab.evaluate(() => {
    window.__bench.watch();
    window.__bench.lastLayout = null;
    document.addEventListener('keydown', (event) => { window.__bench.start = event.timeStamp; }, { capture: true, once: true });
  });
  await tab.keyboard.press(searchKey);
  return tab.evaluate(async () => {
    const last = await window.__bench.settle();
    if (last === null || window.__bench.start === null) throw new Error('the keystroke changed nothing');
    return { ms: last - window.__bench.start, shown: document.querySelector('#shown').textContent.trim() };
  });
}

// The steps of each change (see --steps above), in ms, for one loaded page.
async function stepTimes(tab) {
  const changes = [['typed', 'z'], ['narrowed', 'zm'], ['cleared', ''], ['sorted', null]];
  const times = {};
  for (const [what, text] of changes) {
    times[what] = await tab.evaluate(async (text) => {
      const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      await frames();
      const last = document.querySelector('#files tbody:last-of-type tr:last-child') ?? document.body;
      const start = performance.now();
      if (text === null) {
        document.querySelector('#files thead th.name button').click();
      } else {
        const field = document.getElementById('filter');
        field.value = text;
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }
      const scripted = performance.now();
      void getComputedStyle(last).display;
      const styled = performance.now();
      void document.body.offsetHeight;
      const laidOut = performance.now();
      await frames();
      return [scripted - start, styled - scripted, laidOut - styled, performance.now() - laidOut];
    }, text);
  }
  return times;
}

// The floor's sort and search (see above), in ms, on a loaded floor page.
function floorChange(tab, what, key) {
  return tab.evaluate((what, key) => {
    const body = document.querySelector('tbody');
    const files = Array.from(body.rows).filter((row) => row.cells.length > 1);
    const start = performance.now();
    if (what === 'sort') {
      const names = files.map((row) => row.cells[0].textContent.toLowerCase());
      const order = files.map((row, at) => at).sort((a, b) => (names[a] < names[b] ? -1 : names[a] > names[b] ? 1 : a - b));
      body.replaceChildren(...order.map((at) => files[at]));
    } else {
      for (const row of files) {
        const text = `${row.cells[0].textContent}\n${row.cells[3].textContent}`.toLowerCase();
        if (!text.includes(key)) row.remove();
      }
    }
    void document.body.offsetHeight;
    return performance.now() - start;
  }, what, key);
}

const results = [];
const steps = [];
const versions = {};
const listings = fileCounts.flatMap((count) => {
  const { listing, lines } = listingOf(count);
  const whole = { count, pages: { modern: modernPage(listing, count), floor: floorPage(lines, count) } };
  if (!(pageFiles > 0 && count > pageFiles)) return [whole];
  const label = `${count.toLocaleString('en')}, first page (${pageFiles.toLocaleString('en')} files)`;
  return [whole, { count, label, pages: { modern: modernPage(listing, count, pageFiles),
    floor: floorPage(firstFiles(lines, pageFiles), `${count}-paged`) } }];
});
for (const name of browserNames) {
  for (const state of accessibilityStates) {
    const browser = await launch(name, state === 'on');
    versions[name] = await browser.version();
    try {
      for (const { count, label, pages } of listings) {
        const times = { modern: [], floor: [], sort: [], keystroke: [], floorSort: [], floorKeystroke: [] };
        let shown = '';
        for (let run = 0; run < runs; ++run) {
          // The two pages in turn, so that both meet the same machine state.
          for (const which of run % 2 === 0 ? ['floor', 'modern'] : ['modern', 'floor']) {
            const { tab, loaded } = await load(browser, pages[which]);
            times[which].push(loaded);
            if (which === 'modern') {
              const key = await keystrokeTime(tab);
              times.keystroke.push(key.ms);
              shown = key.shown;
              await tab.close();
              const again = await load(browser, pages.modern);
              times.sort.push(await sortTime(again.tab));
              await again.tab.close();
            } else {
              times.floorKeystroke.push(await floorChange(tab, 'search', searchKey));
              await tab.close();
              const again = await load(browser, pages.floor);
              times.floorSort.push(await floorChange(again.tab, 'sort'));
              await again.tab.close();
            }
          }
        }
        if (options.steps) {
          const loads = [];
          for (let run = 0; run < runs; ++run) {
            const { tab } = await load(browser, pages.modern);
            loads.push(await stepTimes(tab));
            await tab.close();
          }
          const split = Object.fromEntries(Object.keys(loads[0]).map((what) => [what, [0, 1, 2, 3].map((at) => median(loads.map((one) => one[what][at])))]));
          steps.push({ browser: name, accessibility: state, count, split });
        }
        const size = (page) => readFileSync(page).length;
        const medians = Object.fromEntries(Object.entries(times).map(([what, list]) => [what, median(list)]));
        results.push({ browser: name, accessibility: state, count, label, ...medians, shown, modernBytes: size(pages.modern), floorBytes: size(pages.floor) });
      }
    } finally {
      await browser.close();
    }
  }
}

// ---- The report ----

const ms = (value) => value.toFixed(1);
const judged = (value, target) => (target === undefined ? '' : value <= target ? ' yes' : ' **no**');
let missed = false;
console.log(`${Object.entries(versions).map(([name, version]) => `${name}: ${version}`).join('; ')}; median of ${runs} rounds, 1280x800; ` +
  `Firefox ${process.env.DISPLAY ? 'with a window' : 'headless'}\n`);
console.log('| browser | accessibility | files | page bytes (modern / floor) | load modern (ms) | load floor (ms) | ratio | sort by name (ms) | floor sort (ratio) | keystroke (ms) | floor keystroke (ratio) |');
console.log('| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |');
for (const r of results) {
  const all = targets[r.count] ?? {};
  const target = r.accessibility === 'on' && !all.accessibility ? {} : all;
  const ratio = r.modern / r.floor;
  for (const [value, limit] of [[ratio, target.loadRatio], [r.sort, target.sort], [r.keystroke, target.keystroke]]) {
    if (limit !== undefined && value > limit) missed = true;
  }
  console.log(`| ${r.browser} | ${r.accessibility} | ${r.label ?? r.count.toLocaleString('en')} | ${r.modernBytes.toLocaleString('en')} / ${r.floorBytes.toLocaleString('en')} | ` +
    `${ms(r.modern)} | ${ms(r.floor)} | ${ratio.toFixed(2)}${judged(ratio, target.loadRatio)} | ${ms(r.sort)}${judged(r.sort, target.sort)} | ` +
    `${ms(r.floorSort)} (${(r.sort / r.floorSort).toFixed(2)}) | ${ms(r.keystroke)}${judged(r.keystroke, target.keystroke)} | ` +
    `${ms(r.floorKeystroke)} (${(r.keystroke / r.floorKeystroke).toFixed(2)}) |`);
}
if (steps.length) {
  console.log('\nWhere the time goes (ms: script / style / layout / two frames after)\n');
  console.log('| browser | accessibility | files | typed "z" | narrowed "zm" | cleared | sorted by name |');
  console.log('| --- | --- | ---: | --- | --- | --- | --- |');
  for (const s of steps) {
    const cells = ['typed', 'narrowed', 'cleared', 'sorted'].map((what) => s.split[what].map(ms).join(' / '));
    console.log(`| ${s.browser} | ${s.accessibility} | ${s.count.toLocaleString('en')} | ${cells.join(' | ')} |`);
  }
}
const seen = [...new Set(results.map((r) => `${r.label ?? r.count}: ${r.shown}`))];
console.log(`\nThe keystroke is "${searchKey}" in the empty search field (${seen.join('; ')}).`);
process.exitCode = missed ? 1 : 0;

// Modern pages made by the real program, and the browser that shows them.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

import { fixtureDir } from '../fixtures/fixtures.mjs';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// The program under test: CTest names it in DIRLUME_BINARY.
export function dirlumeBinary() {
  const binary = process.env.DIRLUME_BINARY;
  if (!binary) throw new Error('DIRLUME_BINARY names no program: set it to the dirlume binary to test');
  accessSync(binary, constants.X_OK);
  return binary;
}

export const chromiumPath = () => process.env.DIRLUME_CHROMIUM || '/usr/bin/chromium';
export const firefoxPath = () => process.env.DIRLUME_FIREFOX || '/usr/bin/firefox-esr';

// The browser the tests run in: DIRLUME_BROWSER names it, chromium (the
// default) or firefox.
export const browserName = () => process.env.DIRLUME_BROWSER || 'chromium';

// A scratch folder that is removed when the process ends.
let scratch;
export function scratchDir() {
  if (!scratch) {
    scratch = mkdtempSync(path.join(tmpdir(), 'dirlume-browser-'));
    process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));
  }
  return scratch;
}

// Converts a listing with `dirlume convert ... --format modern`; returns the
// page's path. `options` holds title, linkPrefix, backText, backLink and
// headerLines; `listing` is a path or the name of a file in fixtures/.
export function convertListing(listing, options, pageName) {
  const listingPath = path.isAbsolute(listing) ? listing : path.join(fixtureDir, listing);
  const page = path.join(scratchDir(), pageName ?? `${path.basename(listing, '.lst')}.html`);
  execFileSync(
    dirlumeBinary(),
    [
      'convert', listingPath,
      '--output', page,
      '--title', options.title,
      '--link-prefix', options.linkPrefix,
      '--back-text', options.backText,
      '--back-link', options.backLink,
      '--header-lines', String(options.headerLines),
      '--format', 'modern',
    ],
    { stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 },
  );
  return page;
}

export const convertFixture = (fixture) => convertListing(fixture.file, fixture);

// The sample listing of examples/, as a sysop would convert it.
export const exampleListing = {
  file: path.join(sourceDir, 'examples/utilities.lst'),
  title: 'Utilities and Tools',
  linkPrefix: 'files/utils/',
  backText: 'Back to the file areas',
  backLink: 'index.html',
  headerLines: 4,
};
export const convertExample = () => convertListing(exampleListing.file, exampleListing, 'example.html');

// A small modern board built with `dirlume build`: the fixture listings as
// areas, so that some of their files are new, with a feed and the board's
// own footer line. Returns the paths of its index, new-files, search and
// first area's pages.
export function buildModernBoard() {
  const board = path.join(scratchDir(), 'board');
  mkdirSync(board, { recursive: true });
  const today = new Date();
  const date = (daysAgo) => {
    const day = new Date(today.getTime() - daysAgo * 86_400_000);
    const two = (n) => String(n).padStart(2, '0');
    return `${two(day.getMonth() + 1)}-${two(day.getDate())}-${two(day.getFullYear() % 100)}`;
  };
  const line = (name, size, when, text) =>
    `${name.padEnd(12)} ${String(size).padStart(8)}  ${when.padEnd(8)} ${text}\r\n`;
  writeFileSync(path.join(board, 'new.lst'),
    'New uploads\r\n' + line('FRESH.ZIP', 1024, date(0), 'Fresh @X1Ftoday@X07 & <new>') +
    line('WEEK.ARJ', 52000, date(7), 'A week old') + line('OLD.ZIP', 10, '01-15-96', 'Long ago'));
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern & <Co>"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"',
    'header_lines = 1', 'base_url = "https://bbs.example.org/files/"', 'footer_text = "The Lantern & <Co> BBS"',
    'footer_link = "telnet://bbs.example.org/"', '[[area]]', 'name = "new"', 'title = "New & Uploads"', 'listing = "new.lst"',
    'page = "uploads.html"', 'description = "Arrived <this> week"', '[[area]]', 'name = "names"',
    'title = "Names"', `listing = ${JSON.stringify(path.join(fixtureDir, 'names.lst'))}`, '',
  ].join('\n'));
  execFileSync(dirlumeBinary(), ['build', 'board.toml'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 });
  return {
    index: path.join(board, 'www/index.html'),
    newFiles: path.join(board, 'www/new.html'),
    search: path.join(board, 'www/search.html'),
    area: path.join(board, 'www/uploads.html'),
  };
}

// A modern board whose listings hold what HTML forbids (U+FFFF, U+FFFE,
// U+0085, U+0000, the C1 bytes of ISO 8859-1) and whose pages have hostile
// names. Returns the paths of its index, new-files and area pages.
export function buildForbiddenBoard() {
  const board = path.join(scratchDir(), 'forbidden');
  mkdirSync(board, { recursive: true });
  const today = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const date = `${two(today.getMonth() + 1)}-${two(today.getDate())}-${two(today.getFullYear() % 100)}`;
  const line = (name, text) => `${name.padEnd(12)} ${'10'.padStart(8)}  ${date.padEnd(8)} ${text}\r\n`;
  writeFileSync(path.join(board, 'utf8.lst'), Buffer.from(
    'Forbidden\r\n' + line('A\uffffB.ZIP', 'one \uffff two \ufffe three \u0085 four') +
    line('NUL.ZIP', 'nul \u0000 here \u{10ffff} end'), 'utf8'));
  writeFileSync(path.join(board, 'latin.lst'), Buffer.from('Latin\r\n' + line('C1.ZIP', 'next \x85 and \x9f line'),
    'latin1'));
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"', 'header_lines = 1',
    'new_page = "new#1.html"', 'index = "b%41.html"',
    '[[area]]', 'name = "utf8"', 'title = "UTF-8"', 'listing = "utf8.lst"', 'charset = "utf-8"',
    'page = "javascript:alert(document.domain)"',
    '[[area]]', 'name = "latin"', 'title = "Latin"', 'listing = "latin.lst"', 'charset = "iso-8859-1"',
    'page = "a:1.html"', '',
  ].join('\n'));
  execFileSync(dirlumeBinary(), ['build', 'board.toml'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 });
  const www = (name) => path.join(board, 'www', name);
  return {
    index: www('b%41.html'),
    newFiles: www('new#1.html'),
    areas: [www('javascript:alert(document.domain)'), www('a:1.html')],
  };
}

export const pageUrl = (page) => pathToFileURL(page).href;

// Chromium over the DevTools protocol, or Firefox over WebDriver BiDi (the
// protocol puppeteer-core speaks to Firefox), both headless. Firefox ESR
// cannot emulate a colour scheme over BiDi, so for a page in a scheme
// another Firefox is started with the preference that sets it
// (browser.variant), one for each scheme, and closed with the first.
const firefoxSchemes = { dark: 0, light: 1 }; // layout.css.prefers-color-scheme.content-override

export async function launchBrowser({ args = [] } = {}) {
  if (browserName() === 'firefox') {
    const firefox = (prefs = {}) =>
      puppeteer.launch({ browser: 'firefox', executablePath: firefoxPath(), headless: true, args, extraPrefsFirefox: prefs });
    const browser = await firefox();
    const variants = new Map();
    browser.variant = (scheme) => {
      if (!variants.has(scheme)) variants.set(scheme, firefox({ 'layout.css.prefers-color-scheme.content-override': firefoxSchemes[scheme] }));
      return variants.get(scheme);
    };
    const close = browser.close.bind(browser);
    browser.close = async () => {
      for (const variant of variants.values()) await (await variant).close();
      await close();
    };
    return browser;
  }
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    // As root (CI) Chromium runs only without its sandbox.
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none', ...args],
  });
}

// The page as a browser without scripts gets it: without its script. Firefox
// ESR cannot turn scripts off for one tab, and with them off for the whole
// browser it cannot run the tests' own code in the page either. The page
// has no <noscript>, so that this is all a browser without scripts does.
function withoutScript(page) {
  const html = readFileSync(page, 'utf8');
  if (/<noscript/i.test(html)) throw new Error(`${page} has a <noscript>: load it with scripts off instead`);
  const copy = path.join(scratchDir(), `${path.basename(page, '.html')}-no-script.html`);
  writeFileSync(copy, html.replace(/<script>[\s\S]*?<\/script>/g, ''));
  return copy;
}

// A new tab with the page loaded; `onNewDocument`, if given, runs in the page
// before any of its own scripts.
export async function openPage(browser, page, { width = 1024, height = 768, javaScript = true, scheme, onNewDocument } = {}) {
  const host = browser.variant && scheme ? await browser.variant(scheme) : browser;
  const tab = await host.newPage();
  await tab.setViewport({ width, height });
  if (!browser.variant) {
    await tab.setJavaScriptEnabled(javaScript);
    if (scheme) await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  }
  if (onNewDocument) await tab.evaluateOnNewDocument(onNewDocument);
  const failures = [];
  tab.on('pageerror', (error) => failures.push(error));
  tab.on('requestfailed', (request) => failures.push(new Error(`request failed: ${request.url()}`)));
  await tab.goto(pageUrl(browser.variant && !javaScript ? withoutScript(page) : page), { waitUntil: 'load' });
  tab.failures = failures;
  return tab;
}

// A modern board whose area of 7 files is written as numbered pages of 3
// (page_files), a heading before its fifth file, so that the third page
// begins inside that section. Returns the paths of its three pages, its
// JSON list and its search page.
export function buildPagedBoard() {
  const board = path.join(scratchDir(), 'paged');
  mkdirSync(board, { recursive: true });
  const line = (name, text) => `${name.padEnd(12)} ${'1024'.padStart(8)}  01-15-96 ${text}\r\n`;
  let listing = 'Utilities\r\n';
  for (let n = 0; n < 7; ++n) {
    if (n === 4) listing += '-- Packers --\r\n';
    listing += line(`F${String(n).padStart(4, '0')}.ZIP`, `Tool number ${n}`);
  }
  writeFileSync(path.join(board, 'utils.lst'), listing);
  writeFileSync(path.join(board, 'board.toml'), [
    'title = "Lantern"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"', 'header_lines = 1',
    'page_files = 3', '[[area]]', 'name = "utils"', 'title = "Utilities"', 'listing = "utils.lst"', '',
  ].join('\n'));
  execFileSync(dirlumeBinary(), ['build', 'board.toml'], { cwd: board, stdio: ['ignore', 'pipe', 'pipe'], timeout: 60_000 });
  const www = (name) => path.join(board, 'www', name);
  return {
    pages: [www('utils.html'), www('utils-2.html'), www('utils-3.html')],
    list: www('utils.json'),
    search: www('search.html'),
  };
}

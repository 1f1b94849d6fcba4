// Every page the program writes from the hostile fixtures, and from the
// sample listing, through the Nu Html Checker: no error and no warning.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { fixtureBytes, fixtureDir, fixtures } from './fixtures/fixtures.mjs';
import { convertManyFiles } from './fixtures/many_files.mjs';
import { buildForbiddenBoard, buildModernBoard, buildPagedBoard, convertExample, convertFixture, sourceDir } from './lib/pages.mjs';

const vnuJar = path.join(sourceDir, 'node_modules/vnu-jar/build/dist/vnu.jar');
const java = process.env.DIRLUME_JAVA || 'java';

// The checker's messages for each page, by the page's file: URL.
const pages = new Map();
const messages = new Map();

before(() => {
  for (const fixture of fixtures) pages.set(fixture.file, convertFixture(fixture));
  pages.set('examples/utilities.lst', convertExample());
  pages.set('many files (in blocks)', convertManyFiles());
  const board = buildModernBoard();
  pages.set('the board index', board.index);
  pages.set('the new-files page', board.newFiles);
  const forbidden = buildForbiddenBoard();
  pages.set('the index of forbidden characters', forbidden.index);
  pages.set('the new-files page of forbidden characters', forbidden.newFiles);
  forbidden.areas.forEach((page, at) => pages.set(`area ${at + 1} of forbidden characters`, page));
  pages.set('the search page', board.search);
  pages.set('an area page of the board', board.area);
  const paged = buildPagedBoard();
  pages.set('the first of numbered pages', paged.pages[0]);
  pages.set('the second of numbered pages', paged.pages[1]);
  pages.set('the last of numbered pages', paged.pages[2]);
  // One run of the checker for all pages; its JSON report goes to stderr.
  const run = spawnSync(java, ['-jar', vnuJar, '--format', 'json', '--also-check-css', ...pages.values()], {
    encoding: 'utf8',
    maxBuffer: 64 << 20,
    timeout: 180_000,
  });
  if (run.error) throw run.error;
  // 0: nothing to report, 1: errors reported; anything else is the checker failing.
  assert.ok(run.status === 0 || run.status === 1, `the checker ended with ${run.status}: ${run.stderr}`);
  const report = JSON.parse(run.stderr);
  for (const page of pages.values()) messages.set(pathToFileURL(page).href, []);
  for (const message of report.messages) {
    if (!messages.has(message.url)) messages.set(message.url ?? '(no page)', []);
    messages.get(message.url ?? '(no page)').push(message);
  }
});

// Errors, the checker's own failures ("non-document-error") and warnings
// count; plain information does not.
const isProblem = (message) => message.type !== 'info' || message.subType === 'warning';
const describe = (message) =>
  `${message.type}${message.subType ? `/${message.subType}` : ''} at line ${message.lastLine}: ${message.message}` +
  (message.extract ? `\n      ${JSON.stringify(message.extract)}` : '');

for (const source of [...fixtures.map((fixture) => fixture.file), 'examples/utilities.lst', 'the board index',
  'the new-files page', 'the index of forbidden characters', 'the new-files page of forbidden characters',
  'area 1 of forbidden characters', 'area 2 of forbidden characters', 'the first of numbered pages',
  'the second of numbered pages', 'the last of numbered pages']) {
  test(`the page of ${source} has no error and no warning`, () => {
    const url = pathToFileURL(pages.get(source)).href;
    const problems = (messages.get(url) ?? []).filter(isProblem);
    assert.deepEqual(problems.map(describe), [], `the Nu Html Checker on the page of ${source}`);
  });
}

test('the checker reports on nothing but the pages given', () => {
  const known = new Set([...pages.values()].map((page) => pathToFileURL(page).href));
  assert.deepEqual([...messages.keys()].filter((url) => !known.has(url)), []);
});

test('the checker finds an error where there is one', () => {
  // The same run on a broken copy of a real page: the harness would see it.
  const page = pages.get('sorting.lst');
  const broken = readFileSync(page, 'utf8').replace('<tbody>', '<tbody><p>stray</p>');
  assert.notEqual(broken, readFileSync(page, 'utf8'), 'the page has a <tbody> to break');
  const run = spawnSync(java, ['-jar', vnuJar, '--format', 'json', '-'], { input: broken, encoding: 'utf8', timeout: 120_000 });
  const problems = JSON.parse(run.stderr).messages.filter(isProblem);
  assert.ok(problems.some((message) => message.type === 'error'), 'an error for a <p> in a <tbody>');
});

test('the committed fixtures are the bytes the generator writes', () => {
  for (const fixture of fixtures) {
    assert.ok(readFileSync(path.join(fixtureDir, fixture.file)).equals(fixtureBytes(fixture)),
      `${fixture.file} is stale: run node tests/browser/fixtures/fixtures.mjs`);
  }
});

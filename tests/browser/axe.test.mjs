// axe-core in headless Chromium on modern pages, in the light and in the
// dark colour scheme, before and after sorting and filtering: no violation.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { fixtures } from './fixtures/fixtures.mjs';
import { convertManyFiles } from './fixtures/many_files.mjs';
import { buildModernBoard, buildPagedBoard, convertExample, convertFixture, launchBrowser, openPage, sourceDir } from './lib/pages.mjs';

const axeScript = path.join(sourceDir, 'node_modules/axe-core/axe.min.js');

let browser;
const pages = {};
before(async () => {
  pages.example = convertExample();
  for (const name of ['names.lst', 'sorting.lst']) pages[name] = convertFixture(fixtures.find((f) => f.file === name));
  const board = buildModernBoard();
  pages['the board index'] = board.index;
  pages['the new-files page'] = board.newFiles;
  pages['many files'] = convertManyFiles();
  pages['the second of numbered pages'] = buildPagedBoard().pages[1];
  browser = await launchBrowser();
});
after(async () => browser?.close());

async function violations(tab) {
  await tab.addScriptTag({ path: axeScript });
  const results = await tab.evaluate(async () => {
    // Every rule axe has, best practices included.
    const run = await globalThis.axe.run(document, { resultTypes: ['violations'] });
    return { violations: run.violations, passes: run.passes.length };
  });
  return results;
}

const describe = (violation) =>
  `${violation.id} (${violation.impact}): ${violation.help}\n` +
  violation.nodes.slice(0, 5).map((node) => `      ${node.target.join(' ')}: ${node.failureSummary?.replace(/\n/g, ' ')}`).join('\n');

// The page, the scheme and what is done on the page before axe runs.
const cases = [];
for (const scheme of ['light', 'dark']) {
  cases.push({ page: 'example', scheme, state: 'as loaded' });
  cases.push({ page: 'names.lst', scheme, state: 'as loaded' });
  cases.push({ page: 'the board index', scheme, state: 'as loaded' });
  cases.push({ page: 'the new-files page', scheme, state: 'as loaded' });
  cases.push({ page: 'the second of numbered pages', scheme, state: 'as loaded' });
  cases.push({
    page: 'many files', scheme, state: 'sorted by name, then filtered',
    act: async (tab) => {
      await tab.click('th.name button');
      await tab.type('#filter', 'kestrel');
    },
  });
  cases.push({
    page: 'sorting.lst', scheme, state: 'sorted by date, then filtered',
    act: async (tab) => {
      await tab.click('th.date button');
      await tab.type('#filter', 'an');
    },
  });
}

for (const { page, scheme, state, act } of cases) {
  test(`axe finds no violation on the page of ${page}, ${scheme} scheme, ${state}`, async () => {
    const tab = await openPage(browser, pages[page], { scheme });
    try {
      const dark = await tab.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);
      assert.equal(dark, scheme === 'dark', 'the colour scheme is emulated');
      if (act) await act(tab);
      const { violations: found, passes } = await violations(tab);
      assert.ok(passes > 0, 'axe ran its rules');
      assert.deepEqual(found.map(describe), []);
      assert.deepEqual(tab.failures.map(String), [], 'no script error and no failed request');
    } finally {
      await tab.close();
    }
  });
}

test('the page follows the colour scheme', async () => {
  // The same page in both schemes shows different colours: the dark scheme
  // is not the light one unchanged.
  const colours = {};
  for (const scheme of ['light', 'dark']) {
    const tab = await openPage(browser, pages.example, { scheme });
    colours[scheme] = await tab.evaluate(() => {
      const style = getComputedStyle(document.body);
      const html = getComputedStyle(document.documentElement);
      return { text: style.color, background: `${style.backgroundColor} / ${html.backgroundColor}` };
    });
    await tab.close();
  }
  assert.notDeepEqual(colours.light, colours.dark);
});

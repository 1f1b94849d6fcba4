// Screenshots of one modern page for README.md, taken in headless Chromium
// through puppeteer-core (from node_modules: npm ci):
//   PICTURES/modern-light.png   1024 px wide, the light colour scheme
//   PICTURES/modern-dark.png    1024 px wide, the dark colour scheme
//   PICTURES/modern-narrow.png  360 px wide, as on a phone
// Each picture is the whole page, from its banner to its footer.
// Usage: node docs/modern_pictures.mjs PAGE PICTURES [CHROMIUM]
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [page, pictures, chromium = process.env.DIRLUME_CHROMIUM || '/usr/bin/chromium'] = process.argv.slice(2);
if (!page || !pictures) {
  console.error('usage: node docs/modern_pictures.mjs PAGE PICTURES [CHROMIUM]');
  process.exit(2);
}

const shots = [
  { file: 'modern-light.png', width: 1024, scheme: 'light' },
  { file: 'modern-dark.png', width: 1024, scheme: 'dark' },
  { file: 'modern-narrow.png', width: 360, scheme: 'light' },
];

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // As root Chromium runs only without its sandbox.
  args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none', '--hide-scrollbars'],
});
try {
  for (const shot of shots) {
    const tab = await browser.newPage();
    const failures = [];
    tab.on('pageerror', (error) => failures.push(error));
    await tab.setViewport({ width: shot.width, height: 600, deviceScaleFactor: 1 });
    await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: shot.scheme }]);
    await tab.goto(pathToFileURL(path.resolve(page)).href, { waitUntil: 'load' });
    // The script has shown the search field and filled in its count.
    await tab.waitForFunction(() => !document.querySelector('.filter').hidden && document.getElementById('shown').value);
    if (failures.length > 0) throw failures[0];
    // No sideways scroll of the page, at any width.
    const overflow = await tab.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    if (overflow > 0) throw new Error(`${shot.file}: the page is ${overflow} px wider than the window`);
    await tab.screenshot({ path: path.join(pictures, shot.file), fullPage: true });
    await tab.close();
  }
} finally {
  await browser.close();
}

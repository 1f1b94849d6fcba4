// Screenshots of modern pages for README.md, taken in headless Chromium
// through puppeteer-core (from node_modules: npm ci):
//   PICTURES/modern-light.png        PAGE 1280 px wide, the light colour scheme
//   PICTURES/modern-narrow-dark.png  PAGE 360 px wide, as on a phone, the dark scheme
//   PICTURES/modern-print.png        PRINTED's first sheet as Chromium prints it
//                                    (A4, no background graphics), shown in its
//                                    own PDF viewer
// Each screen picture is the whole page, from its banner to its footer.
// Usage: node docs/modern_pictures.mjs PAGE PRINTED PICTURES [CHROMIUM]
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const [page, printed, pictures, chromium = process.env.DIRLUME_CHROMIUM || '/usr/bin/chromium'] = process.argv.slice(2);
if (!page || !printed || !pictures) {
  console.error('usage: node docs/modern_pictures.mjs PAGE PRINTED PICTURES [CHROMIUM]');
  process.exit(2);
}

const shots = [
  { file: 'modern-light.png', width: 1280, scheme: 'light' },
  { file: 'modern-narrow-dark.png', width: 360, scheme: 'dark' },
];
// A4 at 96 pixels to the inch, and the margins of Chromium's print preview.
const sheet = { width: 794, height: 1123, margin: '10mm' };

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // As root Chromium runs only without its sandbox.
  args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none', '--hide-scrollbars'],
});

async function open(file, width, height, scheme) {
  const tab = await browser.newPage();
  const failures = [];
  tab.on('pageerror', (error) => failures.push(error));
  await tab.setViewport({ width, height, deviceScaleFactor: 1 });
  if (scheme) await tab.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  await tab.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load' });
  // The script has shown the search field and filled in its count.
  await tab.waitForFunction(() => !document.querySelector('.filter').hidden && document.getElementById('shown').value);
  if (failures.length > 0) throw failures[0];
  return tab;
}

try {
  for (const shot of shots) {
    const tab = await open(page, shot.width, 600, shot.scheme);
    // No sideways scroll of the page, at any width.
    const overflow = await tab.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    if (overflow > 0) throw new Error(`${shot.file}: the page is ${overflow} px wider than the window`);
    await tab.screenshot({ path: path.join(pictures, shot.file), fullPage: true });
    await tab.close();
  }

  // Printed as a reader prints it, then the first sheet from the PDF viewer.
  const tab = await open(printed, 1024, 768);
  const pdf = path.join(path.dirname(path.resolve(printed)), 'printed.pdf');
  const margin = sheet.margin;
  writeFileSync(pdf, await tab.pdf({ format: 'A4', margin: { top: margin, right: margin, bottom: margin, left: margin } }));
  await tab.close();
  const viewer = await browser.newPage();
  await viewer.setViewport({ width: sheet.width, height: sheet.height, deviceScaleFactor: 1 });
  await viewer.goto(`${pathToFileURL(pdf).href}#toolbar=0&navpanes=0&view=FitH`, { waitUntil: 'load' });
  // The viewer draws the sheet after the load.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await viewer.screenshot({ path: path.join(pictures, 'modern-print.png') });
  await viewer.close();
} finally {
  await browser.close();
}

// Runs the kernel check page in headless Chromium: the hash must equal the native build's, and
// the step time is reported beside the native one.
// Usage: node kernel_check.mjs PAGE_DIR NATIVE_HASH NATIVE_STEP_US
import { resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [dir, nativeHash, nativeStep] = process.argv.slice(2);
if (!dir || !nativeHash || !nativeStep) {
  console.error('usage: kernel_check.mjs PAGE_DIR NATIVE_HASH NATIVE_STEP_US');
  process.exit(2);
}
const { server, url } = await serve(resolve(dir));
const browser = await chromium.launch({
  executablePath: process.env.SLIME_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--no-sandbox', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
let code = 1;
try {
  const page = await browser.newPage();
  await page.goto(url + 'kernel_check.html');
  await page.waitForFunction(() => /done \d+/.test(document.getElementById('out').textContent),
                             null, { timeout: 120000 });
  const text = await page.textContent('#out');
  const hash = /kernel hash (0x[0-9a-f]+)/.exec(text)?.[1];
  const step = Number(/kernel step two fingers ([\d.]+) us/.exec(text)?.[1]);
  const ratio = step / Number(nativeStep);
  console.log(`web kernel hash ${hash} (native ${nativeHash})`);
  console.log(`web kernel step ${step.toFixed(1)} us, native ${nativeStep} us: ${ratio.toFixed(2)} x`);
  if (hash !== nativeHash) console.error('web: the WebAssembly kernel hash differs from the native one');
  else if (!text.includes('done 0')) console.error('web: the kernel check did not exit cleanly:\n' + text);
  else code = 0;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);

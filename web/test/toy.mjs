// Plays the toy's page in headless Chromium as a phone would: touch screen, portrait viewport.
// The page loads and draws the slime; a drag dents it under the finger; two fingers at once dent
// it in two places; credits rise; the selection grid opens and a catalogue slime plays; a reload
// keeps the credits. Prints the figures (load to first frame, frame rate, download size).
// Usage: node toy.mjs PAGE_DIR [SHOT_DIR]
import { readFileSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { gzipSync, inflateSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [pageDir, shotDir = resolve(pageDir, '..', 'shots')] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: toy.mjs PAGE_DIR [SHOT_DIR]');
  process.exit(2);
}
mkdirSync(shotDir, { recursive: true });

// The phone: 360 x 640 CSS pixels at 1.5 device pixels each, so the program draws 540 x 960, the
// size its touch scripts are written for.
const viewport = { width: 360, height: 640 };
const scale = 1.5;
const drawn = { width: viewport.width * scale, height: viewport.height * scale };

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// ---- Pictures: the page's PNG screenshots, decoded here ----------------------------------

/** RGBA pixels of an 8-bit, non-interlaced PNG (what Chromium writes). */
function decodePng(png) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos), type = png.toString('latin1', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unexpected PNG layout');
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = new Uint8Array(width * height * 4);
  let prev = new Uint8Array(stride), row = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (line[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 4; ++k) out[4 * (y * width + x) + k] = k < channels ? row[x * channels + k] : 255;
    [prev, row] = [row, prev];
  }
  return { width, height, data: out };
}

/** The page's picture now, in device pixels (also written to SHOT_DIR/name when named). */
async function grab(page, name) {
  return decodePng(await page.screenshot({ path: name ? join(shotDir, name) : undefined }));
}

/** Mean absolute difference of two pictures over a square of `half` CSS pixels around (x, y). */
function change(a, b, x, y, half = 30) {
  let sum = 0, n = 0;
  const x0 = Math.round((x - half) * scale), x1 = Math.round((x + half) * scale);
  const y0 = Math.round((y - half) * scale), y1 = Math.round((y + half) * scale);
  for (let py = Math.max(0, y0); py < Math.min(a.height, y1); ++py)
    for (let px = Math.max(0, x0); px < Math.min(a.width, x1); ++px) {
      const i = 4 * (py * a.width + px);
      for (let c = 0; c < 3; ++c) sum += Math.abs(a.data[i + c] - b.data[i + c]);
      n += 3;
    }
  return sum / n;
}

/** Spread of the colours over a region (0 for a flat or empty canvas). */
function spread(a, x, y, half) {
  const values = [];
  for (let py = Math.round((y - half) * scale); py < Math.round((y + half) * scale); py += 3)
    for (let px = Math.round((x - half) * scale); px < Math.round((x + half) * scale); px += 3) {
      const i = 4 * (py * a.width + px);
      values.push(a.data[i] + a.data[i + 1] + a.data[i + 2]);
    }
  const mean = values.reduce((s, v) => s + v, 0) / values.length;
  return Math.sqrt(values.reduce((s, v) => s + (v - mean) ** 2, 0) / values.length);
}

// ---- Touch: every finger its own touch point, through the browser's own touch events --------

/** Waits until the program has drawn `n` more frames. */
async function frames(page, n = 1) {
  const start = await page.evaluate(() => Module.slimeFrames || 0);
  await page.waitForFunction((target) => (Module.slimeFrames || 0) >= target, start + n, { timeout: 30000 });
}

class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();  // id -> {x, y} in CSS pixels
  }
  points() {
    return [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 8, radiusY: 8, force: 1 }));
  }
  async send(type) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: this.points() });
  }
  async press(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchStart');
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchMove');
  }
  async lift(id) {
    this.down.delete(id);
    await this.send('touchEnd');
  }
}

// Where the interface's buttons are, in the drawn 540 x 960 pixels (top left origin).
const ui = {
  demoMenu: { x: 460, y: 870 },     // the demo's bar: Menu
  confirmMenu: { x: 180, y: 600 },  // "Back to the menu?": Menu
  menuPlay: { x: 270, y: 686 },     // the menu: Play
  slimes: { x: 80, y: 866 },        // the play scene's bar: Slimes (the selection grid)
  freeSlime: { x: 170, y: 705 },    // the selection grid: the first Classic slime (free)
  record: { x: 270, y: 860 },       // the play scene's bar: the recording of the last seconds
  shareSave: { x: 120, y: 800 },    // the share panel: Save
};

/** Taps a button of the interface, then lets `settle` frames run. */
async function tap(page, fingers, at, settle = 15) {
  await fingers.press(1, at.x / scale, at.y / scale);
  await frames(page, 2);
  await fingers.lift(1);
  await frames(page, settle);
}

/** Drags the slime `strokes` times, a frame for each step of a stroke. */
async function play(page, fingers, strokes) {
  for (let i = 0; i < strokes; ++i) {
    await fingers.press(1, 120 + 20 * i, 250);
    for (let k = 1; k <= 8; ++k) {
      await fingers.move(1, 120 + 20 * i, 250 + 25 * k);
      await frames(page, 1);
    }
    await fingers.lift(1);
  }
}

/**
 * Waits (a few seconds at most) until the slime has settled around the given points: two frames
 * apart, the pictures barely differ there. Resolves to the last picture and that difference.
 */
async function atRest(page, ...points) {
  let last = await grab(page), idle = Infinity;
  for (let tries = 0; tries < 20 && idle > 5; ++tries) {
    await frames(page, 2);
    const now = await grab(page);
    idle = Math.max(...points.map((p) => change(last, now, p.x, p.y)));
    last = now;
  }
  return { picture: last, idle };
}

const setting = (page, key) => page.evaluate((k) => Module.ccall('slimeWebSettingInt', 'number', ['string'], [k]), key);
const settingText = (page, key) =>
  page.evaluate((k) => Module.ccall('slimeWebSettingString', 'string', ['string'], [k]), key);

/** Loads the page; resolves to the milliseconds from navigation to the first drawn frame. */
async function open(page, url, reload = false) {
  if (reload) await page.reload();
  else await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.slimeFirstFrameAt, null, { timeout: 60000 });
  return page.evaluate(() => Module.slimeFirstFrameAt);
}

// ---- The run ---------------------------------------------------------------------------------

const { server, url } = await serve(resolve(pageDir));
const browser = await chromium.launch({
  executablePath: process.env.SLIME_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--no-sandbox', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const log = [];
try {
  const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport, deviceScaleFactor: scale });
  const page = await context.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
  const fingers = new Fingers(await context.newCDPSession(page));

  const firstFrameMs = await open(page, url);
  const first = await grab(page, '1-first-frame.png');
  check(spread(first, viewport.width / 2, viewport.height / 2, 100) > 8, 'the first frame shows the slime');

  // A new player: the demo, then its Menu and the menu's Play.
  await tap(page, fingers, ui.demoMenu);
  await tap(page, fingers, ui.confirmMenu, 20);
  await grab(page, '2-menu.png');
  await tap(page, fingers, ui.menuPlay, 20);
  const credits0 = await setting(page, 'credits');

  // One finger: the pixels under it change within a frame of the move, far more than at rest.
  const at = { x: 180, y: 330 };
  const { picture: rest1, idle } = await atRest(page, at);
  await grab(page, '3-at-rest.png');
  await fingers.press(1, at.x, at.y);
  await fingers.move(1, at.x + 10, at.y + 30);
  await frames(page, 1);
  const dragged = await grab(page, '4-drag.png');
  const dent = change(rest1, dragged, at.x + 10, at.y + 30);
  await fingers.lift(1);
  check(dent > 2 * idle + 8, `a drag changes the pixels under the finger (${dent.toFixed(1)} against ${idle.toFixed(1)} at rest)`);

  // Two fingers at once, far apart: both places dent.
  const left = { x: 90, y: 300 }, right = { x: 270, y: 420 };
  const { picture: before, idle: idleBoth } = await atRest(page, left, right);
  await fingers.press(1, left.x, left.y);
  await fingers.press(2, right.x, right.y);
  for (let i = 1; i <= 4; ++i) {
    await fingers.move(1, left.x, left.y + 8 * i);
    await fingers.move(2, right.x, right.y - 8 * i);
    await frames(page, 1);
  }
  const both = await grab(page, '5-two-fingers.png');
  const dentLeft = change(before, both, left.x, left.y + 32), dentRight = change(before, both, right.x, right.y - 32);
  await fingers.lift(2);
  await fingers.lift(1);
  check(dentLeft > 2 * idleBoth + 8 && dentRight > 2 * idleBoth + 8,
        `two fingers dent it in both places (${dentLeft.toFixed(1)} and ${dentRight.toFixed(1)} against ${idleBoth.toFixed(1)} at rest)`);

  // Play earns credits.
  await play(page, fingers, 6);
  await frames(page, 40);
  const credits1 = await setting(page, 'credits');
  check(credits1 > credits0, `credits rise with play (${credits0} -> ${credits1})`);

  // The frame rate while a finger drags the slime.
  const rate = await page.evaluate(async () => {
    const start = performance.now(), first = Module.slimeFrames;
    await new Promise((done) => setTimeout(done, 3000));
    return ((Module.slimeFrames - first) * 1000) / (performance.now() - start);
  });

  // The selection grid, then a catalogue slime in play.
  const slimeBefore = await settingText(page, 'slimeName');
  await tap(page, fingers, ui.slimes, 20);
  await grab(page, '6-selection.png');
  await tap(page, fingers, ui.freeSlime, 40);
  const slimeAfter = await settingText(page, 'slimeName');
  await grab(page, '7-catalogue-slime.png');
  check(slimeAfter !== '' && slimeAfter !== slimeBefore, `a catalogue slime plays ("${slimeBefore}" -> "${slimeAfter}")`);

  // Sharing the recording of the last seconds of play: headless Chromium has no share sheet, so
  // "share.gif" is downloaded.
  await play(page, fingers, 4);
  await tap(page, fingers, ui.record, 20);
  await grab(page, '8-share.png');
  const download = page.waitForEvent('download', { timeout: 120000 });
  await tap(page, fingers, ui.shareSave, 2);
  const gif = await download;
  const gifPath = join(shotDir, 'share.gif');
  await gif.saveAs(gifPath);
  const gifHead = readFileSync(gifPath).subarray(0, 6).toString('latin1');
  check(gif.suggestedFilename() === 'share.gif' && gifHead === 'GIF89a',
        `share hands over the animation (${gif.suggestedFilename()}, ${statSync(gifPath).size} bytes, ${gifHead})`);
  await frames(page, 10);
  await grab(page, '9-shared.png');

  // A reload keeps the credits (the data folder lives in IndexedDB).
  // What was saved and written back before the reload must come back; the toy may save again
  // in between, so the credits may also have risen.
  await page.waitForFunction(() => Module.slimeFlushes > 0 && Module.slimeStorageIdle(), null, { timeout: 10000 });
  const kept = await setting(page, 'credits');
  const reloadMs = await open(page, url, true);
  await frames(page, 10);
  await grab(page, '10-after-reload.png');
  const credits2 = await setting(page, 'credits');
  check(credits2 >= kept && kept > credits0, `a reload keeps the credits (${kept} -> ${credits2})`);

  // Figures.
  const files = readdirSync(pageDir);
  const raw = files.reduce((s, f) => s + statSync(join(pageDir, f)).size, 0);
  const packed = files.reduce((s, f) => s + gzipSync(readFileSync(join(pageDir, f))).length, 0);
  console.log(`web figures: page load to first frame ${firstFrameMs.toFixed(0)} ms (reload ${reloadMs.toFixed(0)} ms), ` +
              `${rate.toFixed(1)} frames/s while dragging, download ${(raw / 1e6).toFixed(1)} MB ` +
              `(${(packed / 1e6).toFixed(1)} MB gzip)`);
  console.log(`web: screenshots in ${shotDir}`);
} catch (e) {
  failures.push(String(e));
  console.error(e);
} finally {
  await browser.close();
  server.close();
}
if (failures.length) {
  console.error(`web: ${failures.length} check(s) failed; the page said:\n${log.slice(-40).join('\n')}`);
  process.exit(1);
}

// The web page in a real browser: Debian's chromium, driven by playwright-core (which
// downloads no browser of its own), on build-web/site/ served from this machine.
//   node --test tests/web/    (after ./scripts/build-web.sh and the Linux build)
// The scripted mode's files are compared byte for byte with the Linux build's headless
// run of the same walk: the same machine gives the same frames and the same samples.
// Then the page as a person meets it: started by a click, keys, the SoundFont's
// failure in one line; and a screenshot of every page, to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// from the page's own packages (web/package-lock.json)
const { chromium } = await import(path.join(root, 'web/node_modules/playwright-core/index.mjs'));
const site = path.join(root, 'build-web/site');
const bin = process.env.DOSINTROS_BIN || path.join(root, 'build/bin');
const shots = path.join(root, 'build-web/shots');  // the pages' screenshots, to look at
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dosintros-web-'));

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.png': 'image/png', '.sf2': 'application/octet-stream' };
let server, base, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no ${site}: ./scripts/build-web.sh builds it`);
  server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: browserPath,
                                    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function openPage(url, viewport = { width: 1280, height: 960 }) {
  const page = await browser.newPage({ viewport });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' && !m.text().includes('favicon')) errors.push(m.text()); });
  await page.goto(base + url);
  return { page, errors };
}

const state = (page) => page.evaluate(() => window.pageState());

// The README's walks, the moments their screenshots are taken, and the sound of each.
const walks = [
  { program: 'textmenu', keys: '2.5:Space,5:Down,5.5:Enter,9:Esc,12:Esc', shots: ['1', '3', '5.6', '7', 'exit'] },
  { program: 'snowfall', keys: '8:Space,20:+Esc,21.5:-Esc', shots: ['4', '12', '19.5', 'exit'] },
  { program: 'wavetext', keys: '4:Esc,5:PgDn,7:Esc', shots: ['2', '3.5', '6', 'exit'] },
  { program: 'snowfall', keys: '8:Space,20:+Esc,21.5:-Esc', args: 'slow', shots: ['15', 'exit'] },
];

for (const walk of walks) {
  test(`${walk.program} ${walk.args || ''} --keys=${walk.keys}: the page's frames and sound are the Linux build's`, async () => {
    const dir = fs.mkdtempSync(path.join(scratch, walk.program));
    const native = [`--keys=${walk.keys}`, ...walk.shots.map((s) => `--screenshot=${s}:${dir}/shot-${s}.png`),
                    `--wav=${dir}/sound.wav`];
    execFileSync(path.join(bin, walk.program), ['--headless', ...native, '--', ...(walk.args ? [walk.args] : [])],
                 { timeout: 60000 });
    const q = new URLSearchParams({ mode: 'script', keys: walk.keys, shots: walk.shots.join(','), wav: '1' });
    if (walk.args) q.set('args', walk.args);
    const { page, errors } = await openPage(`${walk.program}.html?${q}`);
    await page.waitForFunction(() => window.pageState && window.pageState().status !== null, null, { timeout: 60000 });
    const s = await state(page);
    assert.equal(s.status, 0, s.line);
    const files = await page.evaluate(() => window.pageFiles());
    for (const name of [...walk.shots.map((t) => `shot-${t}.png`), 'sound.wav']) {
      assert.ok(files[name], `the page wrote no ${name}`);
      const mine = Buffer.from(files[name], 'base64'), theirs = fs.readFileSync(path.join(dir, name));
      assert.ok(mine.equals(theirs), `${name}: ${mine.length} bytes on the page, ${theirs.length} from the Linux build, not the same`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// The picture as the window draws it: the page's device pixels against host::SharpScaler's
// scaling of the same native frame (sharp_compare), at sizes with each kind of repeat,
// drawn by WebGL 2 and by the 2D canvas of a browser without it. Both compute the rule's
// taps and mixes in whole numbers as SharpScaler does, and the browser only copies the
// canvas (it holds the device pixels it covers, placed on whole ones): nothing is left
// to round, so the pixels must be the same bytes.
const sharpCases = [
  { program: 'wavetext', shot: '2', viewport: { width: 1280, height: 960 } },           // mode 13h: 3.7x and 4.5x
  { program: 'textmenu', shot: '3', viewport: { width: 900, height: 700 } },            // a text screen below 2x
  { program: 'textmenu', shot: '3', viewport: { width: 1366, height: 768 }, fullScreen: true },  // 1024x768
  { program: 'wavetext', shot: '2', viewport: { width: 1024, height: 768 }, scale: 1.25 },  // device pixels, not CSS
];
// A browser without WebGL 2; and one whose WebGL 2 runs on a GPU (here it is software,
// where the page draws without it).
const withoutWebgl = () => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, options) { return kind === 'webgl2' ? null : get.call(this, kind, options); };
  delete window.WebGL2RenderingContext;
};
const onGpu = () => {
  const get = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function (p) { return p === 0x9246 ? 'a GPU' : get.call(this, p); };  // its renderer
};

// Where the canvas is, in device pixels: it must hold those of the largest 4:3 that fits
// in the stage, centred on whole ones.
const placed = () => {
  const stage = document.getElementById('stage'), canvas = document.getElementById('screen');
  const dpr = devicePixelRatio, s = stage.getBoundingClientRect(), r = canvas.getBoundingClientRect();
  const w = Math.round(s.right * dpr) - Math.round(s.left * dpr), h = Math.round(s.bottom * dpr) - Math.round(s.top * dpr);
  const fw = Math.min(w, Math.floor(h * 4 / 3)), fh = Math.min(h, Math.floor(w * 3 / 4));
  const at = [r.left * dpr, r.top * dpr, r.width * dpr, r.height * dpr];
  const fits = canvas.width === fw && canvas.height === fh && at.every((v) => Math.abs(v - Math.round(v)) < 0.05) &&
               Math.round(at[2]) === fw && Math.round(at[3]) === fh &&
               Math.abs(at[0] - s.left * dpr - (w - fw) / 2) <= 1 && Math.abs(at[1] - s.top * dpr - (h - fh) / 2) <= 1;
  return { fits, at: fits ? at.map(Math.round) : at, fit: [fw, fh], canvas: [canvas.width, canvas.height] };
};

for (const [drawing, browserLike] of [['WebGL 2', onGpu], ['2D canvas', withoutWebgl]]) {
  test(`the picture drawn by ${drawing} is the window's sharp scaling, device pixel for device pixel`, async () => {
    for (const c of sharpCases) {
      const what = `${c.program} at ${c.viewport.width}x${c.viewport.height}${c.fullScreen ? ' full screen' : ''}` +
                   `${c.scale ? ` x${c.scale}` : ''}`;
      const frame = path.join(scratch, `sharp-${c.program}-${c.shot}.png`);
      if (!fs.existsSync(frame)) {  // ended by --until: exit status 124
        spawnSync(path.join(bin, c.program), ['--headless', `--screenshot=${c.shot}:${frame}`, `--until=${c.shot}`],
                  { timeout: 60000 });
        assert.ok(fs.existsSync(frame), `${c.program} --screenshot=${c.shot} wrote nothing`);
      }
      const page = await browser.newPage({ viewport: c.viewport, deviceScaleFactor: c.scale || 1 });
      await page.addInitScript(browserLike);
      await page.goto(`${base}${c.program}.html?mode=script&shots=${c.shot}&until=${c.shot}`);
      await page.waitForFunction(() => /^Scripted run ended/.test(document.getElementById('line').textContent), null,
                                 { timeout: 60000 });
      assert.equal((await state(page)).drawing, drawing, what);
      if (c.fullScreen) {
        await page.click('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement);
      }
      let place;
      for (let tries = 0; tries < 50 && !(place = await page.evaluate(placed)).fits; ++tries) await page.waitForTimeout(100);
      assert.ok(place.fits, `${what}: the canvas is not the largest 4:3 in device pixels, centred: ${JSON.stringify(place)}`);
      const shown = path.join(scratch, `sharp-page-${c.program}-${c.viewport.width}.png`);
      await page.screenshot({ path: shown, scale: 'device' });
      await page.close();
      try {
        const said = execFileSync(path.join(bin, 'sharp_compare'), [frame, shown, place.at.join(','), '0']).toString();
        console.log(`${drawing}, ${what}: ${said.trim()}`);
      } catch (e) {
        assert.fail(`${drawing}, ${what}: not the window's sharp scaling: ${e.stdout}`);
      }
    }
  });
}

test('the page as a person meets it: the DOS prompt, a click, keys, sound, pause', async () => {
  const { page, errors } = await openPage('textmenu.html');
  await page.waitForFunction(() => window.pageReady);
  assert.equal(await page.isVisible('#cover'), true, 'the page waits for a click or a key');
  await page.screenshot({ path: path.join(shots, 'textmenu-waiting.png') });
  await page.click('#cover');
  await page.waitForFunction(() => window.pageState().shown > 0);
  await page.waitForTimeout(1500);  // the title is up and waits for a key
  const title = await state(page);
  assert.ok(title.running, 'the sound device runs');
  assert.ok(title.report && title.report.played > 0, 'the sound plays');
  await page.keyboard.press('Space');  // leaves the title: the menu fades in
  await page.waitForFunction((n) => window.pageState().received > n + 20, title.received, { timeout: 10000 });
  await page.waitForTimeout(1500);
  await page.keyboard.press('ArrowDown');
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(shots, 'textmenu-menu.png') });
  await page.keyboard.press('Pause');
  const paused = await state(page);
  assert.ok(paused.paused && /Paused/.test(paused.line), paused.line);
  await page.waitForTimeout(500);
  assert.equal((await state(page)).received, paused.received, 'nothing moves while paused');
  await page.keyboard.press('Pause');
  await page.keyboard.press('Escape');  // the menu leaves through the credits
  await page.waitForFunction(() => window.pageState().status !== null, null, { timeout: 30000 });
  const end = await state(page);
  assert.equal(end.status, 0);
  assert.match(end.line, /ended/);
  await page.screenshot({ path: path.join(shots, 'textmenu-end.png') });
  assert.deepEqual(errors, []);
  await page.close();
});

test('the window\'s keys on the page: a screenshot at native size, full screen, a touch row', async () => {
  const { page, errors } = await openPage('wavetext.html');
  await page.waitForFunction(() => window.pageReady);
  await page.keyboard.press('Enter');  // a key starts it too
  await page.waitForFunction(() => window.pageState().shown > 10);
  const download = page.waitForEvent('download');
  await page.keyboard.press('Control+F5');
  const file = path.join(scratch, (await download).suggestedFilename());
  await (await download).saveAs(file);
  const png = fs.readFileSync(file);
  assert.match(path.basename(file), /^wavetext-001\.png$/);
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [320, 200], 'the PNG is mode 13h at native size');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.deepEqual(errors, []);
  await page.close();

  const touch = await browser.newPage({ viewport: { width: 800, height: 600 }, hasTouch: true, isMobile: true });
  await touch.goto(base + 'textmenu.html');
  await touch.waitForFunction(() => window.pageReady);
  await touch.tap('#cover');
  assert.equal(await touch.isVisible('#touchkeys'), true, 'a touch screen has the row of keys');
  await touch.waitForTimeout(2500);
  const before = (await state(touch)).received;
  await touch.locator('#touchkeys button', { hasText: 'Space' }).dispatchEvent('pointerdown');
  await touch.waitForTimeout(100);
  await touch.locator('#touchkeys button', { hasText: 'Space' }).dispatchEvent('pointerup');
  await touch.waitForFunction((n) => window.pageState().received > n + 20, before, { timeout: 10000 });
  await touch.close();
});

test('a browser without WebGL 2 is one line, and the picture runs', async () => {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  await page.addInitScript(withoutWebgl);
  await page.goto(base + 'wavetext.html');
  await page.waitForFunction(() => window.pageReady);
  await page.click('#cover');
  await page.waitForFunction(() => window.pageState().shown > 30, null, { timeout: 20000 });
  const s = await state(page);
  assert.equal(s.drawing, '2D canvas');
  assert.match(s.line, /^This browser has no WebGL 2: the picture is drawn without it\.$/);
  await page.close();
});

test('a SoundFont that does not load is one line, and the program runs on', async () => {
  const { page } = await openPage('snowfall.html?args=-gm');
  await page.route('**/TimGM6mb.sf2', (r) => r.abort());
  await page.waitForFunction(() => window.pageReady);
  await page.click('#cover');
  await page.waitForFunction(() => window.pageState().shown > 30, null, { timeout: 20000 });
  const s = await state(page);
  assert.match(s.line, /^The SoundFont did not load .*General MIDI stays silent\.$/);
  await page.close();
});

test('-gm plays the songs through the page\'s FluidSynth with the SoundFont', async () => {
  const { page, errors } = await openPage('textmenu.html?mode=script&args=-gm&keys=2.5:Space&wav=1&until=5');
  await page.waitForFunction(() => window.pageState && window.pageState().status !== null, null, { timeout: 60000 });
  const wav = Buffer.from((await page.evaluate(() => window.pageFiles()))['sound.wav'], 'base64');
  let peak = 0;
  for (let i = 44; i + 1 < wav.length; i += 2) peak = Math.max(peak, Math.abs(wav.readInt16LE(i)));
  assert.ok(peak > 1000, `the General MIDI song is silent on the page (peak ${peak})`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the start page and each program\'s page, as screenshots', async () => {
  const { page } = await openPage('index.html');
  for (const img of await page.$$('img')) assert.ok(await img.evaluate((i) => i.complete && i.naturalWidth > 0));
  await page.screenshot({ path: path.join(shots, 'start.png'), fullPage: true });
  for (const program of ['snowfall', 'wavetext']) {
    const p = (await openPage(`${program}.html`, { width: 1024, height: 700 })).page;
    await p.waitForFunction(() => window.pageReady);
    await p.click('#cover');
    await p.waitForTimeout(program === 'wavetext' ? 3000 : 5000);
    const c = await p.evaluate(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, r.height]; });
    assert.ok(Math.abs(c[0] * 3 - c[1] * 4) <= 4, `the picture is 4:3 to the pixel (${c})`);
    await p.screenshot({ path: path.join(shots, `${program}.png`) });
    await p.close();
  }
  await page.close();
});

// A real-time run of each program on the page in Debian's chromium, beside the window
// on the same scene: frames the machine made and the page presented, the sound
// device's gaps, how far the picture was from the sound heard, and the CPU of the
// browser's processes (utime + stime from /proc, all of them) against the window's,
// between host seconds FROM and TO, the picture the size of the window's (720 x 540).
// Figures only: it never fails on them.
// Run by scripts/web_realtime_check.sh, which gives it a display and a null sink.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = await import(path.join(root, 'web/node_modules/playwright-core/index.mjs'));
const site = process.env.DOSINTROS_SITE || path.join(root, 'build-web/site');
const bin = process.env.DOSINTROS_BIN || path.join(root, 'build/bin');
const seconds = Number(process.env.SECONDS_EACH || 20), from = 5;
const ticks = 100;  // CLK_TCK on Linux

const allScenes = [
  { name: 'textmenu: title, then the menu', program: 'textmenu', keys: '2.5:Space' },
  { name: 'snowfall: scroller, then snow', program: 'snowfall', keys: '8:Space' },
  { name: 'wavetext: the wave scene', program: 'wavetext', keys: '' },
];
// PROGRAMS="snowfall wavetext" measures only those
const only = (process.env.PROGRAMS || '').split(/\s+/).filter(Boolean);
const scenes = allScenes.filter((s) => !only.length || only.includes(s.program));

function cpuTicks(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return Number(f[11]) + Number(f[12]);  // utime, stime (fields 14, 15)
  } catch {
    return 0;
  }
}
// The process and all below it.
function tree(pid) {
  const parents = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const ppid = Number(fs.readFileSync(`/proc/${d}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      if (!parents.has(ppid)) parents.set(ppid, []);
      parents.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const all = [pid];
  for (let i = 0; i < all.length; ++i) all.push(...(parents.get(all[i]) || []));
  return all;
}
const treeTicks = (pid) => tree(pid).reduce((sum, p) => sum + cpuTicks(p), 0);
// Ticks by kind of process (--type= of its command line: renderer, gpu-process, utility, ...).
function ticksByKind(pid) {
  const kinds = {};
  for (const p of tree(pid)) {
    let kind = 'browser';
    try {
      const m = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
      if (m) kind = m[1];
      const u = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').match(/--utility-sub-type=([a-zA-Z.]+)/);
      if (u) kind += ':' + u[1].split('.').pop();
    } catch { continue; }
    kinds[kind] = (kinds[kind] || 0) + cpuTicks(p);
  }
  return kinds;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function windowRun(scene) {
  const args = ['--exit', `--until=${seconds + 2}`];
  if (scene.keys) args.push(`--keys=${scene.keys}`);
  const child = spawn(path.join(bin, scene.program), args, { stdio: 'ignore' });
  await sleep(from * 1000);
  const a = cpuTicks(child.pid), t0 = performance.now();
  await sleep((seconds - from) * 1000);
  const c = cpuTicks(child.pid), t1 = performance.now();
  child.kill('SIGTERM');
  return 100 * (c - a) / ticks / ((t1 - t0) / 1000);
}

async function pageRun(browser, pid, base, scene) {
  const page = await browser.newPage({ viewport: { width: 720, height: 640 } });
  const q = scene.keys ? `?keys=${scene.keys}` : '';
  const t0 = performance.now();
  await page.goto(`${base}${scene.program}.html${q}`);
  await page.waitForFunction(() => window.pageReady);
  const load = performance.now() - t0;
  // the picture as large as the window's at --scale=1: 720 x 540
  const stageHeight = await page.evaluate(() => document.getElementById('stage').clientHeight);
  await page.setViewportSize({ width: 720, height: 640 - stageHeight + 540 });
  await page.click('#cover');
  await sleep(from * 1000);
  const before = await page.evaluate(() => window.pageState());
  const a = treeTicks(pid), ka = ticksByKind(pid), w0 = performance.now();
  await sleep((seconds - from) * 1000);
  const c = treeTicks(pid), kc = ticksByKind(pid), w1 = performance.now();
  const kinds = Object.keys(kc).map((k) => `${k} ${(100 * (kc[k] - (ka[k] || 0)) / ticks / ((w1 - w0) / 1000)).toFixed(1)}`);
  const after = await page.evaluate(() => window.pageState());
  const log = await page.evaluate(() => window.pageShownLog());
  await page.close();
  const dt = (w1 - w0) / 1000;
  // how far behind the sound heard each frame came on the screen (it waits for it)
  const offsets = log.slice(60).filter(([, , heard]) => heard !== null)  // past the first second
                     .map(([time, , heard]) => 1000 * (heard - time)).sort((x, y) => x - y);
  const sync = offsets.length ? `picture behind the sound heard: median ${offsets[offsets.length >> 1].toFixed(1)} ms, ` +
    `99th percentile ${offsets[Math.floor(offsets.length * 0.99)].toFixed(1)} ms, most ${offsets[offsets.length - 1].toFixed(1)} ms` : 'no sound heard';
  return {
    load, cpu: 100 * (c - a) / ticks / dt,
    made: (after.received - before.received) / dt, shown: (after.shown - before.shown) / dt,
    gaps: after.report ? after.report.gaps : null, latency: after.latency, log, drawing: after.drawing,
    level: after.report ? after.report.held / 48000 : null, kinds: kinds.join(', '), sync,
  };
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png' };
const floorPage = path.join(root, 'scripts/web_floor.html');
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = name === '/floor.html' ? floorPage : path.join(site, name);
  if (!(file === floorPage || file.startsWith(site)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;
// a browser window on the display, as a person runs it: a headless one plays its sound
// to no device at all
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: false,
                                        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
// the browser's main process: the child of this one that is chromium
const pid = tree(process.pid).find((p) => p !== process.pid &&
  fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim().startsWith('chrom'));

console.log(`${seconds} s each, CPU between ${from} s and ${seconds} s, % of one core`);
for (const scene of scenes) {
  const window = await windowRun(scene);
  const p = await pageRun(browser, pid, base, scene);
  console.log(`${scene.name}: page ${p.cpu.toFixed(1)} % (all of chromium), window ${window.toFixed(1)} %; ` +
              `frames made ${p.made.toFixed(2)}/s, presented ${p.shown.toFixed(2)}/s (${p.drawing}); sound gaps ${p.gaps}; ` +
              `device holds ${(p.level * 1000).toFixed(0)} ms, output latency ${(p.latency * 1000).toFixed(0)} ms; ` +
              `page ready ${p.load.toFixed(0)} ms after the address\n    ${p.sync}\n    by process: ${p.kinds}`);
}
// The browser's own cost on this machine, no program: the floor beneath the figures above.
for (const [what, q] of [['silence through an AudioWorklet', 'sound=1'], ['a canvas repainted each refresh', 'canvas=1'],
                         ['both', 'sound=1&canvas=1']]) {
  const page = await browser.newPage({ viewport: { width: 720, height: 540 } });
  await page.goto(`${base}floor.html?${q}`);
  await page.waitForFunction(() => window.pageReady);
  await sleep(from * 1000);
  const a = treeTicks(pid), t0 = performance.now();
  await sleep((seconds - from) * 1000);
  const c = treeTicks(pid), t1 = performance.now();
  await page.close();
  console.log(`the browser alone, ${what}: ${(100 * (c - a) / ticks / ((t1 - t0) / 1000)).toFixed(1)} %`);
}
console.log(`load average: ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
await browser.close();
server.close();

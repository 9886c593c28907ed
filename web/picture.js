// The page's picture, as the window draws it: 4:3 at the largest size that fits, in
// device pixels, and sharp: each VGA pixel repeated by the factor rounded up, then
// scaled down linearly to the size, sampled at pixel centres (host/core/sharp_scale.h),
// so at most one device pixel per seam is a blend. The canvas holds exactly the device
// pixels it covers, so the browser only copies it. Where WebGL 2 runs on a GPU, a shader
// computes each pixel's taps from the frame's RGB as the machine made it; elsewhere the
// taps are applied here into a picture the size of the canvas. Both give the window's
// bytes.
'use strict';

// The rule's taps along one axis, from `src` pixels to `dst`: output pixel x is source
// pixel a[x] mixed with b[x], b weighing w[x] / 256. Whole numbers, as the window's.
function sharpTaps(src, dst) {
  const k = dst > src ? Math.ceil(dst / src) : 1, big = src * k, den = 2 * dst;
  const t = {a: new Int32Array(dst), b: new Int32Array(dst), w: new Int32Array(dst)};
  for (let x = 0; x < dst; ++x) {
    const u = Math.max(0, (2 * x + 1) * big - dst), i = Math.floor(u / den), frac = u - i * den;
    let a = Math.floor(i / k), b = Math.floor(Math.min(i + 1, big - 1) / k), w = Math.floor((frac * 256 + dst) / den);
    if (a === b || w === 0) b = a, w = 0;
    if (w === 256) a = b, w = 0;
    t.a[x] = a, t.b[x] = b, t.w[x] = w;
  }
  return t;
}

// The same taps in a fragment shader, one device pixel each, in whole numbers; the two
// mixes rounded to bytes as the window's are (across first, then down).
const sharpShader = `#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D frame;
uniform ivec2 size;  // the canvas, in device pixels
out vec4 colour;

ivec3 tap(int x, int src, int dst) {
  int k = dst > src ? (dst + src - 1) / src : 1, big = src * k, den = 2 * dst;
  int u = max(0, (2 * x + 1) * big - dst), i = u / den, frac = u - i * den;
  int a = i / k, b = min(i + 1, big - 1) / k, w = (frac * 256 + dst) / den;
  if (a == b || w == 0) {
    b = a;
    w = 0;
  }
  if (w == 256) {
    a = b;
    w = 0;
  }
  return ivec3(a, b, w);
}
ivec3 at(int x, int y) { return ivec3(round(texelFetch(frame, ivec2(x, y), 0).rgb * 255.0)); }
ivec3 mix8(ivec3 a, ivec3 b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

void main() {
  ivec2 src = textureSize(frame, 0);
  ivec3 tx = tap(int(gl_FragCoord.x), src.x, size.x), ty = tap(size.y - 1 - int(gl_FragCoord.y), src.y, size.y);
  ivec3 top = mix8(at(tx.x, ty.x), at(tx.y, ty.x), tx.z), bottom = mix8(at(tx.x, ty.y), at(tx.y, ty.y), tx.z);
  colour = vec4(vec3(mix8(top, bottom, ty.z)) / 255.0, 1.0);
}`;

// Whether the browser's WebGL 2 runs on a GPU. Without one it runs in software
// (SwiftShader, llvmpipe, WARP), and there even a shader that only copies the frame
// cost the browser several times what the whole 2D drawing does.
function webglOnGpu() {
  const gl = document.createElement('canvas').getContext('webgl2', {failIfMajorPerformanceCaveat: true});
  if (!gl) return false;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  const lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  return !/SwiftShader|llvmpipe|softpipe|Basic Render|software/i.test(renderer);
}

// WebGL 2's drawing.
function webglDrawing(canvas) {
  const gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false, stencil: false,
                                          premultipliedAlpha: false});
  if (!gl) throw new Error('no context');
  const part = (type, text) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, text);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
    return s;
  };
  const program = gl.createProgram();
  // one triangle over the whole canvas
  gl.attachShader(program, part(gl.VERTEX_SHADER, `#version 300 es
    void main() { gl_Position = vec4(float(gl_VertexID / 2) * 4.0 - 1.0, float(gl_VertexID % 2) * 4.0 - 1.0, 0.0, 1.0); }`));
  gl.attachShader(program, part(gl.FRAGMENT_SHADER, sharpShader));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  gl.useProgram(program);
  const size = gl.getUniformLocation(program, 'size');
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);  // RGB rows, packed
  let w = 0, h = 0;
  return {
    name: 'WebGL 2',
    draw(f) {
      if (f.width !== w || f.height !== h) {
        w = f.width, h = f.height;
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, w, h, 0, gl.RGB, gl.UNSIGNED_BYTE, f.rgb);
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGB, gl.UNSIGNED_BYTE, f.rgb);
      }
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.uniform2i(size, canvas.width, canvas.height);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },
  };
}

// Two RGBA pixels mixed, `w` / 256 of `q`: red and blue in one step, green and alpha in
// another, each byte rounded as (p * (256 - w) + q * w + 128) >> 8. A sum stays under
// 2^32, so its bits are right even where the 32-bit products wrap (Math.imul keeps the
// pixels in 32-bit integers, which the JIT runs fastest).
function mixPixels(p, q, w) {
  if (p === q) return p;
  const v = 256 - w;
  const rb = (Math.imul(p & 0xFF00FF, v) + Math.imul(q & 0xFF00FF, w) + 0x800080) >>> 8 & 0xFF00FF;
  const ga = (Math.imul(p >>> 8 & 0xFF00FF, v) + Math.imul(q >>> 8 & 0xFF00FF, w) + 0x800080) >>> 8 & 0xFF00FF;
  return rb | ga << 8;
}

// The 2D canvas's drawing: the taps applied here, across then down, into a picture the
// size of the canvas; a row or a column that mixes nothing is a copy.
function canvasDrawing(canvas) {
  const g = canvas.getContext('2d', {alpha: false});
  let sizes = '', t = null;
  return {
    name: '2D canvas',
    draw(f) {
      const sw = f.width, sh = f.height, dw = canvas.width, dh = canvas.height;
      if (sizes !== `${sw}x${sh} to ${dw}x${dh}`) {
        sizes = `${sw}x${sh} to ${dw}x${dh}`;
        const image = new ImageData(dw, dh);
        t = {across: sharpTaps(sw, dw), down: sharpTaps(sh, dh), line: new Int32Array(sw), rows: new Int32Array(sh * dw),
             image, out: new Int32Array(image.data.buffer)};
      }
      scaleRows(f.rgb, sw, sh, dw, dh, t);
      g.putImageData(t.image, 0, 0);
    },
  };
}

// The frame's RGB `rgb`, sw x sh, to RGBA pixels dw x dh in t.out (the taps and the
// buffers in `t`), all in locals for the loops' sake.
function scaleRows(rgb, sw, sh, dw, dh, t) {
  const {a: ax, b: bx, w: wx} = t.across, {a: ay, b: by, w: wy} = t.down, line = t.line, rows = t.rows, out = t.out;
  const same = sw === dw;  // the same width: across is a copy
  for (let y = 0, i = 0, o = 0; y < sh; ++y) {
    const to = same ? rows.subarray(y * dw, y * dw + dw) : line;
    for (let x = 0; x < sw; ++x, i += 3) to[x] = 0xFF000000 | rgb[i + 2] << 16 | rgb[i + 1] << 8 | rgb[i];  // little-endian: red first
    if (same) continue;
    for (let x = 0; x < dw; ++x, ++o) {
      const w = wx[x];
      rows[o] = w === 0 ? line[ax[x]] : mixPixels(line[ax[x]], line[bx[x]], w);
    }
  }
  for (let y = 0; y < dh; ++y) {
    const a = ay[y] * dw, b = by[y] * dw, w = wy[y], o = y * dw;
    if (w === 0) {
      out.set(rows.subarray(a, a + dw), o);
      continue;
    }
    for (let x = 0; x < dw; ++x) out[o + x] = mixPixels(rows[a + x], rows[b + x], w);
  }
}

const picture = {
  canvas: null, stage: null,
  drawing: null,       // WebGL 2's or the 2D canvas's
  failure: '',         // why WebGL 2 does not draw, when it does not
  queue: [],           // frames not shown yet, oldest first
  spare: [],           // their buffers, for the next frames
  last: null,          // the frame on the screen
  width: 0, height: 0, // the picture's size, in device pixels
  received: 0, shown: 0,
  shownLog: [],        // [emulated time, page time, heard time] of frames shown, for the figures

  open(canvas, stage) {
    this.canvas = canvas;
    this.stage = stage;
    if (!window.WebGL2RenderingContext) this.failure = 'This browser has no WebGL 2: the picture is drawn without it.';
    else if (webglOnGpu()) {
      try {
        this.drawing = webglDrawing(canvas);
        canvas.addEventListener('webglcontextlost', () => this.withoutWebgl());  // a GPU reset, say
      } catch (e) {
        this.failure = `WebGL 2 does not draw here (${e.message}): the picture is drawn without it.`;
      }
    }
    if (!this.drawing) this.withoutWebgl();
    new ResizeObserver(() => this.fit()).observe(stage);
    window.addEventListener('resize', () => this.fit());  // the device pixel ratio too, as a zoom changes it
  },

  // The 2D canvas's drawing, on a new canvas: a canvas keeps the kind of context it
  // first gave.
  withoutWebgl() {
    const c = this.canvas.cloneNode();
    this.canvas.replaceWith(c);
    this.canvas = c;
    this.drawing = canvasDrawing(c);
    this.fit();
    if (this.last) this.draw(this.last);
  },

  // 4:3 at the largest size that fits in the stage's device pixels, centred on whole
  // device pixels so that the browser copies the canvas and stretches nothing.
  fit() {
    const dpr = window.devicePixelRatio || 1, c = this.canvas, box = this.stage.getBoundingClientRect();
    // the stage's edges on device pixels, as the browser lays them
    const x0 = Math.round(box.left * dpr), y0 = Math.round(box.top * dpr);
    const w = Math.round(box.right * dpr) - x0, h = Math.round(box.bottom * dpr) - y0;
    const fw = Math.min(w, Math.floor(h * 4 / 3)), fh = Math.min(h, Math.floor(w * 3 / 4));
    const left = (x0 + Math.floor((w - fw) / 2)) / dpr - box.left, top = (y0 + Math.floor((h - fh) / 2)) / dpr - box.top;
    // the canvas one CSS pixel per device pixel, shrunk by a transform: a transform
    // places it exactly, where a box's place and size are rounded to 64ths of a CSS pixel
    c.style.width = fw + 'px';
    c.style.height = fh + 'px';
    c.style.transform = `translate(${left}px, ${top}px) scale(${1 / dpr})`;
    if (c.width !== fw || c.height !== fh) {
      this.width = c.width = fw;  // which clears it: the frame is drawn again
      this.height = c.height = fh;
      if (this.last) this.draw(this.last);
    }
  },

  // A frame from the machine: its RGB rows are copied, as the machine's buffer is
  // written again for the next one.
  take(number, time, width, height, rgb) {
    const f = this.spare.pop() || {};
    if (!f.rgb || f.rgb.length !== rgb.length) f.rgb = new Uint8Array(rgb.length);
    f.rgb.set(rgb);
    Object.assign(f, {number, time, width, height});
    this.queue.push(f);
    ++this.received;
    while (this.queue.length > 32) this.spare.push(this.queue.shift());
  },

  draw(f) {
    if (this.width > 0 && this.height > 0) this.drawing.draw(f);
  },

  // Each display refresh: the newest frame whose moment has come by emulated time `now`
  // (the sound heard, or null without sound), so that a frame is repeated or dropped
  // only as the two rates force.
  refresh(now) {
    let f = null;
    while (this.queue.length && (now === null || this.queue[0].time <= now)) {
      if (f) this.spare.push(f);
      f = this.queue.shift();
    }
    if (!f) return;
    if (this.last) this.spare.push(this.last);
    this.last = f;
    this.draw(f);
    ++this.shown;
    if (this.shownLog.length < 100000) this.shownLog.push([f.time, performance.now(), now]);
  },

  // The frame on the screen at native size (720x400 text, 320x200 mode 13h), as RGBA.
  nativeImage() {
    const f = this.last, image = new ImageData(f.width, f.height), px = new Uint32Array(image.data.buffer);
    for (let i = 0, j = 0; j < px.length; i += 3, ++j) px[j] = 0xFF000000 | f.rgb[i + 2] << 16 | f.rgb[i + 1] << 8 | f.rgb[i];
    return image;
  },

  // A PNG of the frame on the screen at native size, as a download named `name`.
  screenshot(name) {
    if (!this.last) return;
    const c = document.createElement('canvas');
    c.width = this.last.width;
    c.height = this.last.height;
    c.getContext('2d', {alpha: false}).putImageData(this.nativeImage(), 0, 0);
    c.toBlob((blob) => {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  },

  // A picture given as RGBA (a PNG read back) put on the screen as a frame.
  showImage(image) {
    const rgb = new Uint8Array(image.width * image.height * 3), d = image.data;
    for (let i = 0, j = 0; i < d.length; i += 4, j += 3) rgb[j] = d[i], rgb[j + 1] = d[i + 1], rgb[j + 2] = d[i + 2];
    this.last = {number: 0, time: 0, width: image.width, height: image.height, rgb};
    this.draw(this.last);
  },
};

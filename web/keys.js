// The PC keyboard on the page: KeyboardEvent.code (the physical key, whatever the
// layout) to the code pc::Keyboard takes, the set 1 make code, 0xE000 | the make code
// for the grey keys; the keys the page keeps for itself, as the window does; and the
// names of key scripts (`?keys=2.5:Space`), which the program's own option reads.
'use strict';

const kBreak = 0xE046;  // what Ctrl+Pause sends

const pcCodes = (() => {
  const m = new Map();
  const rows = [
    ['Escape', 0x01], ['Minus', 0x0C], ['Equal', 0x0D], ['Backspace', 0x0E], ['Tab', 0x0F],
    ['BracketLeft', 0x1A], ['BracketRight', 0x1B], ['Enter', 0x1C], ['ControlLeft', 0x1D],
    ['Semicolon', 0x27], ['Quote', 0x28], ['Backquote', 0x29], ['ShiftLeft', 0x2A], ['Backslash', 0x2B],
    ['Comma', 0x33], ['Period', 0x34], ['Slash', 0x35], ['ShiftRight', 0x36], ['NumpadMultiply', 0x37],
    ['AltLeft', 0x38], ['Space', 0x39], ['CapsLock', 0x3A], ['NumLock', 0x45], ['ScrollLock', 0x46],
    ['Numpad7', 0x47], ['Numpad8', 0x48], ['Numpad9', 0x49], ['NumpadSubtract', 0x4A],
    ['Numpad4', 0x4B], ['Numpad5', 0x4C], ['Numpad6', 0x4D], ['NumpadAdd', 0x4E],
    ['Numpad1', 0x4F], ['Numpad2', 0x50], ['Numpad3', 0x51], ['Numpad0', 0x52], ['NumpadDecimal', 0x53],
    ['IntlBackslash', 0x56], ['F11', 0x57], ['F12', 0x58],
    // the grey keys send 0xE0 first
    ['NumpadEnter', 0xE01C], ['ControlRight', 0xE01D], ['NumpadDivide', 0xE035], ['AltRight', 0xE038],
    ['Home', 0xE047], ['ArrowUp', 0xE048], ['PageUp', 0xE049], ['ArrowLeft', 0xE04B], ['ArrowRight', 0xE04D],
    ['End', 0xE04F], ['ArrowDown', 0xE050], ['PageDown', 0xE051], ['Insert', 0xE052], ['Delete', 0xE053],
  ];
  for (const [code, pc] of rows) m.set(code, pc);
  // letters in scan code order of the three rows
  const letters = [0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                   0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C];
  letters.forEach((pc, i) => m.set('Key' + String.fromCharCode(65 + i), pc));
  for (let i = 1; i <= 9; ++i) m.set('Digit' + i, 0x01 + i);
  m.set('Digit0', 0x0B);
  for (let i = 1; i <= 10; ++i) m.set('F' + i, 0x3A + i);
  return m;
})();

// The PC code of a key event, or 0 for a key the PC has not.
function pcKeyCode(e) {
  if (e.code === 'Pause') return e.ctrlKey ? kBreak : 0;
  return pcCodes.get(e.code) || 0;
}

// What the page does with a key itself, as the window's keys: 'pause', 'screenshot',
// 'mute', 'fullscreen', or '' for a key that goes to the PC.
function hostAction(e) {
  if (e.code === 'Pause' && !e.ctrlKey) return 'pause';
  if (e.code === 'F11' && !e.ctrlKey && !e.altKey && !e.shiftKey) return 'fullscreen';
  if ((e.code === 'Enter' || e.code === 'NumpadEnter') && e.altKey && !e.ctrlKey) return 'fullscreen';
  if (!e.ctrlKey || e.altKey || e.shiftKey) return '';
  return {F5: 'screenshot', F8: 'mute'}[e.code] || '';
}

// The small row of keys the programs read, for a touch screen: label and PC code.
const touchKeys = [
  ['Esc', 0x01], ['Enter', 0x1C], ['Space', 0x39], ['\u2190', 0xE04B], ['\u2191', 0xE048],
  ['\u2193', 0xE050], ['\u2192', 0xE04D], ['PgUp', 0xE049], ['PgDn', 0xE051],
];

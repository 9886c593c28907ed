// The page's side of host/web/page.h: each import hands over to the page object that
// started the program (web/page.js passes it as the module's `page`).
mergeInto(LibraryManager.library, {
  page_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) { Module.page.sleep(ms, wakeUp); });
  },
  page_take_keys: function (changes, most) {
    return Module.page.takeKeys(HEAPU32.subarray(changes >> 2, (changes >> 2) + most));
  },
  page_paused: function () { return Module.page.paused ? 1 : 0; },
  page_clock_hundredths: function () {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
  },
  page_show: function (number, time, width, height, rgb) {
    Module.page.show(number, time, width, height, HEAPU8.subarray(rgb, rgb + width * height * 3));
  },
  page_sound: function (lr, frames, rate) {
    Module.page.sound(HEAP16.subarray(lr >> 1, (lr >> 1) + 2 * frames), rate);
  },
  page_sound_device: function () { return Module.page.soundDevice() ? 1 : 0; },
  page_sound_level: function () { return Module.page.soundLevel(); },
  page_sound_trim: function (seconds) { Module.page.soundTrim(seconds); },
  page_sound_gaps: function () { return Module.page.soundGaps(); },
  page_sound_target: function (seconds) { Module.page.soundTarget(seconds); },
  page_ended: function (status) { Module.page.ended(status); },
  page_synth_ready: function (rate) { return Module.page.synthReady(rate) ? 1 : 0; },
  page_synth_message: function (bytes, n) { Module.page.synthMessage(HEAPU8.subarray(bytes, bytes + n)); },
  page_synth_render: function (left, right, frames) {
    Module.page.synthRender(HEAPF32.subarray(left >> 2, (left >> 2) + frames),
                            HEAPF32.subarray(right >> 2, (right >> 2) + frames));
  },
});

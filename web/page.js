// The page's side of the toy: the loading bar, the player's data folder on IndexedDB (read back
// before the program starts, written back after every change to it), and the end of a run.
'use strict';
(() => {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.querySelector('#bar div');
  const status = document.getElementById('status');

  function fail(text) {
    loading.classList.add('failed');
    loading.style.display = '';
    status.textContent = text;
  }

  // ---- The data folder: IDBFS, written back after the task in which something changed -------
  let dataDir = null;
  let syncing = false;
  let pending = false;
  let scheduled = false;

  function flush() {
    scheduled = false;
    if (syncing) {
      pending = true;
      return;
    }
    syncing = true;
    pending = false;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('slime: the saved data could not be written to the browser storage', err);
      Module.slimeFlushes = (Module.slimeFlushes || 0) + 1;
      if (pending) scheduleFlush();
    });
  }

  function scheduleFlush() {
    if (scheduled) return;
    scheduled = true;
    // After the current task: a save of several writes and a rename is written back whole.
    setTimeout(flush, 0);
  }

  // True when every change to the data folder has been written back.
  const storageIdle = () => !syncing && !pending && !scheduled;

  const inData = (path) => typeof path === 'string' && (path === dataDir || path.startsWith(dataDir + '/'));

  // Every change to the data folder passes through these FS calls (the C library's writes,
  // renames, removals and new folders).
  function watchData() {
    const watch = (name, pathsOf) => {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        if (pathsOf(args).some(inData)) scheduleFlush();
        return result;
      };
    };
    watch('write', ([stream]) => [stream && stream.path]);
    watch('rename', ([from, to]) => [from, to]);
    watch('unlink', ([path]) => [path]);
    watch('rmdir', ([path]) => [path]);
    watch('mkdir', ([path]) => [path]);
    watch('truncate', ([path]) => [path]);
    watch('ftruncate', ([fd]) => [FS.getStream(fd) && FS.getStream(fd).path]);
    // A page being left or hidden may not come back: what is pending goes now.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flush();
    });
    window.addEventListener('pagehide', flush);
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The file package reports "Downloading data... (loaded/total)".
    setStatus(text) {
      const m = /\(([\d.]+)\/([\d.]+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) bar.style.width = `${(100 * Number(m[1])) / Number(m[2])}%`;
    },
    onAbort(what) {
      fail('The slime could not start in this browser.');
      console.error('slime: aborted', what);
    },
    // Called by the program's main(): mounts the folder, reads it back, then starts the toy.
    slimeMountData(dir) {
      dataDir = dir;
      bar.style.width = '100%';
      FS.mkdir(dir);
      FS.mount(IDBFS, {}, dir);
      FS.syncfs(true, (err) => {
        if (err) console.warn('slime: the saved data could not be read from the browser storage', err);
        watchData();
        Module.ccall('slimeWebStart', null, [], []);
      });
    },
    slimeStorageIdle: storageIdle,
    slimeFirstFrame() {
      Module.slimeFirstFrameAt = performance.now();
      loading.style.display = 'none';
    },
    slimeEnded(code) {
      flush();
      if (code !== 0) fail('The slime stopped (see the browser console).');
    },
  };

  if (typeof WebAssembly !== 'object') fail('This browser cannot run the slime (no WebAssembly).');
})();

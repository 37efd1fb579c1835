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

  // ---- Platform services the program asks for; each answers through slimeWebAnswer(id, text)
  const answer = (id, text) => Module.ccall('slimeWebAnswer', null, ['number', 'string'], [id, text]);

  // Web Share with the file itself; a download where the browser cannot share files.
  async function share(path, name, id) {
    const type = name.endsWith('.gif') ? 'image/gif' : 'application/octet-stream';
    const file = new File([FS.readFile(path)], name, { type });
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: 'Slime' });
        answer(id, 'Shared: web');
        return;
      } catch (e) {
        if (e.name === 'AbortError') {
          answer(id, 'Cancel: the share was closed');
          return;
        }
        console.warn('slime: the browser refused to share, downloading instead', e);
      }
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    answer(id, `Saved ${name}: savetodevice`);
  }

  // A picture from the camera or the gallery, as PNG or JPEG (others are turned into JPEG by the
  // browser's own decoder, upright), written into `dir`; the answer is its path, or empty.
  function pickPhoto(dir, id) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/*';
    input.capture = 'environment';
    let answered = false;
    const done = (path) => {
      if (answered) return;
      answered = true;
      input.remove();
      answer(id, path);
    };
    input.addEventListener('cancel', () => done(''));
    input.addEventListener('change', async () => {
      const picked = input.files && input.files[0];
      if (!picked) return done('');
      try {
        let blob = picked, ext = picked.type === 'image/png' ? 'png' : 'jpg';
        if (picked.type !== 'image/png' && picked.type !== 'image/jpeg') {
          const bitmap = await createImageBitmap(picked);
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          canvas.getContext('2d').drawImage(bitmap, 0, 0);
          blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.92 });
          ext = 'jpg';
        }
        if (!FS.analyzePath(dir).exists) FS.mkdirTree(dir);
        const path = `${dir}/photo-${id}.${ext}`;
        FS.writeFile(path, new Uint8Array(await blob.arrayBuffer()));
        done(path);
      } catch (e) {
        console.warn('slime: the picture could not be read', e);
        done('');
      }
    });
    input.style.display = 'none';
    document.body.appendChild(input);
    input.click();
  }

  // The phone's keyboard: a hidden text input, focused while a field of the program is edited.
  // Each change is handed over and the input emptied again (one space stays, so a Backspace on
  // an empty field still arrives).
  const label = document.getElementById('label');
  const typed = (text) => Module.ccall('slimeWebTyped', null, ['string'], [text]);
  const key = (code) => Module.ccall('slimeWebKey', null, ['number'], [code]);
  function keyboard(show) {
    if (show) {
      label.value = ' ';
      label.focus({ preventScroll: true });
    } else if (document.activeElement === label) {
      label.blur();
    }
  }
  const handOver = () => {
    if (label.value.length > 1) typed(label.value.slice(1));
    label.value = ' ';
  };
  // A word being composed (a phone keyboard's suggestions) is handed over once it is done.
  label.addEventListener('compositionend', handOver);
  label.addEventListener('input', (e) => {
    if (e.isComposing) return;
    if (e.inputType && e.inputType.startsWith('delete')) key(8);
    else if (e.inputType === 'insertLineBreak') key(13);
    else return handOver();
    label.value = ' ';
  });
  // The keys go to the field only, not also to the program's own keyboard handling.
  for (const type of ['keydown', 'keypress', 'keyup'])
    label.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'keydown' && e.key === 'Enter') key(13);
    });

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
    slimeShare: share,
    slimePickPhoto: pickPhoto,
    slimeKeyboard: keyboard,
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

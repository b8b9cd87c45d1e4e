"use strict";
// The page around the game: which edition, the game's scripts, the panel for
// its messages, the files it keeps in the browser's storage, fullscreen, and
// the offline copy of the site. window.vxPage is what the other scripts of
// the page build on (the touch controls).
(function () {
  // The site's version, stamped in at build time: every file the page loads
  // is asked for with it, so one page never mixes files of two versions.
  const version = document.querySelector("meta[name=vortanix-version]").content;
  const canvas = document.getElementById("canvas");
  const stage = document.getElementById("stage");
  const hint = document.getElementById("hint");
  const errors = [];
  const frameHooks = [];
  let panelShown = false;

  // --- The browser's storage: absent or refused (a private window, a full
  // disk), the game plays on and forgets.
  const storage = (() => {
    try {
      const s = window.localStorage;
      s.getItem("vortanix.edition");
      return s;
    } catch (e) {
      console.warn("settings are not kept: " + e.message);
      return null;
    }
  })();
  function remember(key, value) {
    if (!storage) return false;
    try {
      storage.setItem(key, value);
      return true;
    } catch (e) {
      console.warn("not kept: " + key + ": " + e.message);
      return false;
    }
  }

  // ?a or ?b, else the edition last played.
  const asked = location.search.replace(/^\?/, "");
  const edition = asked === "a" || asked === "b" ? asked
                : (storage && storage.getItem("vortanix.edition")) === "b" ? "b" : "a";
  remember("vortanix.edition", edition);
  document.getElementById("edition-" + edition).className = "current";

  function showPanel(caption, text) {
    panelShown = true;
    canvas.style.visibility = "hidden";
    hint.style.display = "none";
    document.getElementById("caption").textContent = caption;
    document.getElementById("text").textContent = text;
    document.getElementById("panel").style.display = "flex";
  }

  // --- Files the game writes: its settings go to the storage (and come back
  // into its file system before it starts), a screenshot is downloaded.
  const filePrefix = "vortanix.file:";
  function restoreFiles() {
    if (!storage) return;
    for (let i = 0; i < storage.length; ++i) {
      const key = storage.key(i);
      if (!key.startsWith(filePrefix)) continue;
      const path = key.slice(filePrefix.length);
      try {
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, storage.getItem(key));
      } catch (e) {
        console.warn("cannot restore " + path + ": " + e);
      }
    }
  }
  function keepFile(kind, path) {
    if (kind === "settings") {
      remember(filePrefix + path, FS.readFile(path, { encoding: "utf8" }));
      return;
    }
    const blob = new Blob([FS.readFile(path)], { type: "image/png" });
    FS.unlink(path); // the download holds it now
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = path.slice(path.lastIndexOf("/") + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // --- Fullscreen is the browser's to give: the game hears only what it
  // answered. The stage goes fullscreen, the canvas keeping its 5:6 shape.
  let leaveAsked = false;
  function leaveFullscreen() {
    if (!document.fullscreenElement) return;
    leaveAsked = true;
    document.exitFullscreen().catch(() => { leaveAsked = false; });
  }
  function askFullscreen(on) {
    if (!on) {
      leaveFullscreen();
      return;
    }
    if (!stage.requestFullscreen) {
      console.log("fullscreen: this browser has none");
      return;
    }
    stage.requestFullscreen({ navigationUI: "hide" })
      .catch(e => console.log("fullscreen refused: " + e.message));
  }
  // A leave the page did not ask for is the browser's Esc, which it keeps
  // from the page: the game pauses as for its own Esc.
  document.addEventListener("fullscreenchange", () => {
    const on = document.fullscreenElement ? 1 : 0;
    if (window.Module && Module._vx_fullscreen_changed)
      Module._vx_fullscreen_changed(on, !on && !leaveAsked ? 1 : 0);
    leaveAsked = false;
    canvas.focus();
  });
  const button = document.getElementById("fullscreen");
  button.hidden = !document.fullscreenEnabled;
  button.addEventListener("click", () => askFullscreen(!document.fullscreenElement));
  // Esc pauses the game (its own key) and leaves fullscreen, as the browser
  // does; F1, F11 and F12 are the game's (help, the stage's fullscreen, the
  // frame's picture), not the browser's.
  window.addEventListener("keydown", e => {
    if (e.key === "Escape") leaveFullscreen();
    if (e.key === "F1" || e.key === "F11" || e.key === "F12") e.preventDefault();
  }, true);

  // Paint times, for anyone who wants the interval: window.vxPaints.
  const paints = [];
  window.vxPaints = paints;
  function logIntervals() {
    if (paints.length < 2) return;
    const recent = paints.slice(-301);
    const mean = (recent[recent.length - 1] - recent[0]) / (recent.length - 1);
    console.log("paint interval " + mean.toFixed(2) + " ms over " + (recent.length - 1) + " paints");
  }

  // Until the browser lets the page play sound (after a key, a click or a touch).
  function watchAudio() {
    const sdl = window.Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (panelShown) return;
    if (!context || context.state === "running") {
      hint.style.display = "none";
      return;
    }
    hint.textContent = document.body.classList.contains("touch") ? "Touch to start the sound"
                                                                 : "Press a key to start the sound";
    setTimeout(watchAudio, 250);
  }

  window.Module = {
    canvas: canvas,
    arguments: [],
    preRun: [restoreFiles],
    locateFile: (path, prefix) => prefix + path + "?v=" + version,
    print: line => console.log(line),
    printErr: line => { console.warn(line); errors.push(line); },
    showMessage: showPanel,
    keepFile: keepFile,
    askFullscreen: askFullscreen,
    onPaint: () => { paints.push(performance.now()); if (paints.length > 1000) paints.splice(0, 500); },
    // The number of the frame just drawn: window.vxFrame.
    onFrame: frame => {
      window.vxFrame = frame;
      for (const hook of frameHooks) hook(frame);
    },
    setStatus: status => { if (!panelShown && status) hint.textContent = status; },
    onRuntimeInitialized: () => { canvas.focus(); setTimeout(watchAudio, 0); },
    onQuit: () => {
      const sdl = window.Module.SDL2;
      if (sdl && sdl.audioContext) sdl.audioContext.suspend();
      showPanel("VORTANIX has ended", "Reload the page to play again.");
    },
    onExit: code => {
      if (code !== 0 && !panelShown)
        showPanel("The game could not start", errors.join("\n") || "exit status " + code);
    },
    onAbort: what => {
      if (!panelShown) showPanel("The game stopped", errors.concat([String(what)]).join("\n"));
    },
  };
  canvas.addEventListener("webglcontextlost", e => e.preventDefault());
  // The data package's loader throws when its download fails: the game would
  // wait for it for ever.
  window.addEventListener("error", e => {
    if (!panelShown && window.Module && !Module.calledRun && /vortanix\.data/.test(e.message || ""))
      showPanel("The game could not load", "vortanix.data: " + e.message.replace(/^.*?Error: /, ""));
  });
  setInterval(logIntervals, 10000);

  window.vxPage = { canvas: canvas, stage: stage, frameHooks: frameHooks, version: version };

  // The data package (both editions') and the game, fetched at once and run
  // in this order: the package's loader hooks into Module first.
  function loadGame() {
    for (const name of ["vortanix.data.js", "stgame_" + edition + ".js"]) {
      const script = document.createElement("script");
      script.src = name + "?v=" + version;
      script.async = false;
      script.onerror = () => showPanel("The game could not load", name + " is missing");
      document.body.appendChild(script);
    }
  }
  // A run's link or file first sets the game's arguments (replay.js), or
  // goes to the other edition's page, or tells what is wrong with it.
  if (window.vxReplay)
    vxReplay.prepare(edition, showPanel).then(go => { if (go) loadGame(); });
  else
    loadGame();

  // The offline copy, once the game plays (its files are in the browser's
  // cache by then, so the worker downloads only the other edition's).
  let registered = false;
  frameHooks.push(() => {
    if (registered || !("serviceWorker" in navigator) || !window.isSecureContext) return;
    registered = true;
    navigator.serviceWorker.register("sw.js").catch(e => console.warn("no offline copy: " + e.message));
  });
})();

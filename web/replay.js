"use strict";
// Runs as links and files: the page records every run it plays (the game's
// --record, into its file system), and "Share run" puts that recording,
// deflated and base64url-coded, into a link's fragment (#run=...). Opened,
// such a link, or a recording file dropped on the page or chosen with its
// button, replays the run in the game (--replay) with the replay's controls on
// buttons as well as keys, then offers to play. A recording of the other
// edition opens that edition's page; a damaged one shows what is wrong and
// plays nothing. page.js calls vxReplay.prepare before it loads the game.
(function () {
  const magic = "# VORTANIX input recording";
  let runPath = "/run.txt";
  const replayPath = "/replay.txt", digestsPath = "/digests.txt";
  const fragmentKey = "run=";
  // A link is a URL: past some 2 MB browsers refuse it.
  const maxLinkLength = 2000000;

  // --- Deflate and base64url, with the browser's own compression.
  async function deflate(text) {
    const stream = new Blob([new TextEncoder().encode(text)]).stream()
      .pipeThrough(new CompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    let inflated;
    try {
      inflated = await new Response(stream).arrayBuffer();
    } catch (e) {
      throw new Error("its run is not deflated data, or is cut short");
    }
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(inflated);
    } catch (e) {
      throw new Error("its run is not text");
    }
  }
  function toBase64Url(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text))
      throw new Error("the link holds characters that are not base64url");
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // "a" or "b" from a recording's header; null when it has none (the game
  // says what is wrong with it).
  function editionOf(text) {
    const lines = text.split("\n", 2).map(l => l.replace(/\r$/, ""));
    if (lines[0] !== magic) return null;
    const m = /^# edition ([ab])$/.exec(lines[1] || "");
    return m ? m[1] : null;
  }

  function pageUrl(edition, hash) {
    return location.pathname + "?" + edition + (hash ? "#" + hash : "");
  }

  async function linkOf(text) {
    return location.origin + pageUrl(editionOf(text) || "a", fragmentKey + toBase64Url(await deflate(text)));
  }

  // Opens a recording's text as a replay: the page of its edition, with the
  // run in the fragment (a reload when only the fragment changes).
  async function openRecording(text) {
    const link = await linkOf(text);
    if (link.length > maxLinkLength)
      throw new Error("the recording is too long to replay in the browser (" +
                      Math.round(link.length / 1e6) + " MB as a link)");
    const before = location.href;
    location.assign(link);
    if (before.split("#")[0] === link.split("#")[0]) location.reload();
  }

  // A file the game writes as the run goes: it grows as "<path>.tmp<pid>"
  // beside its name until the run closes, then takes the name. Null when
  // there is neither.
  function readRunFile(path) {
    const slash = path.lastIndexOf("/");
    const folder = path.slice(0, slash) || "/", name = path.slice(slash + 1);
    try {
      const growing = FS.readdir(folder).filter(n => n.startsWith(name + ".tmp"));
      return FS.readFile(growing.length ? folder.replace(/\/$/, "") + "/" + growing[0] : path,
                         { encoding: "utf8" });
    } catch (e) {
      return null;
    }
  }

  // The current run's recording: what the game has written so far, closed
  // with the frame drawn last when the game has not closed it itself.
  function currentRecording() {
    let text = readRunFile(runPath);
    if (text === null) return null;
    if (!/\n# frames \d+\n$/.test(text)) text += "# frames " + (window.vxFrame || 0) + "\n";
    return text;
  }

  function download(name, text) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function button(label, title, action) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    b.title = title;
    b.addEventListener("click", () => {
      action();
      document.getElementById("canvas").focus();
    });
    return b;
  }

  // On the help line, after what the page has there; a narrow page makes
  // room for it by leaving out the line's key hint.
  function bar(id) {
    if (!document.getElementById("vx-runs-style")) {
      const style = document.createElement("style");
      style.id = "vx-runs-style";
      style.textContent = ".vx-runs { display: inline; margin-left: 2px; }" +
        " #help .vx-runs button { margin-left: 3px; padding: 0 4px; }" +
        " .vx-runs select, .vx-runs input { font: inherit; color: #cde; background: #000;" +
        " border: 1px solid #567; border-radius: 4px; margin-left: 3px; }" +
        " .vx-runs input { width: 8em; }" +
        " @media (max-width: 760px) { #keys { display: none; } }";
      document.head.appendChild(style);
    }
    const span = document.createElement("span");
    span.id = id;
    span.className = "vx-runs";
    document.getElementById("help").appendChild(span);
    return span;
  }

  function note(text) {
    const hint = document.getElementById("hint");
    hint.textContent = text;
    hint.style.display = "block";
    clearTimeout(note.timer);
    note.timer = setTimeout(() => { hint.style.display = "none"; }, 4000);
  }

  // --- While playing: share, save and open runs.
  function playBar(edition, showPanel) {
    const div = bar("run-bar");
    div.appendChild(button("Share", "copy a link that replays this run", async () => {
      const text = currentRecording();
      if (!text) return;
      const link = await linkOf(text);
      window.vxSharedLink = link;
      try {
        await navigator.clipboard.writeText(link);
        note("Link copied (" + link.length + " characters)");
      } catch (e) {
        // No clipboard for this page: the link shown, selected, to copy.
        let field = document.getElementById("run-link");
        if (!field) {
          field = document.createElement("input");
          field.id = "run-link";
          field.readOnly = true;
          div.appendChild(field);
        }
        field.value = link;
        field.select();
        return;
      }
    }));
    div.appendChild(button("Save", "download this run as a recording file", () => {
      const text = currentRecording();
      if (text) download("vortanix-" + edition + "-run.txt", text);
    }));
    const chooser = document.createElement("input");
    chooser.type = "file";
    chooser.id = "run-file";
    chooser.accept = ".txt,text/plain";
    chooser.hidden = true;
    chooser.addEventListener("change", () => {
      if (chooser.files.length) openFile(chooser.files[0], showPanel);
    });
    div.appendChild(chooser);
    div.appendChild(button("Open…", "replay a recording file (or drop one on the page)", () => chooser.click()));
  }

  async function openFile(file, showPanel) {
    try {
      await openRecording(await file.text());
    } catch (e) {
      showPanel("This run cannot be replayed", file.name + ": " + e.message);
    }
  }

  // --- While replaying: the controls, as the keys have them.
  const Controls = { Pause: 1, Step: 2, Back: 3, Forward: 4, Start: 5, End: 6, Speed: 7 };
  function control(key, speed) {
    if (window.Module && Module._vx_replay_control) Module._vx_replay_control(key, speed || 0);
  }
  function replayBar(edition) {
    const div = bar("replay-bar");
    div.appendChild(button("Start", "to the start (Home)", () => control(Controls.Start)));
    div.appendChild(button("−10 s", "10 seconds back ([)", () => control(Controls.Back)));
    div.appendChild(button("Pause", "pause and resume (P)", () => control(Controls.Pause)));
    div.appendChild(button("+1", "one frame forward, while paused (.)", () => control(Controls.Step)));
    div.appendChild(button("+10 s", "10 seconds forward (])", () => control(Controls.Forward)));
    div.appendChild(button("End", "to the end (End)", () => control(Controls.End)));
    const speeds = document.createElement("select");
    speeds.title = "speed (1 to 5); sound at 1x only";
    ["½×", "1×", "2×", "4×", "fastest"].forEach((label, i) => {
      const option = new Option(label, String(i));
      option.selected = i === 1;
      speeds.appendChild(option);
    });
    speeds.addEventListener("change", () => {
      control(Controls.Speed, Number(speeds.value));
      document.getElementById("canvas").focus();
    });
    div.appendChild(speeds);
    div.appendChild(button("Play", "play this edition yourself", () => location.assign(pageUrl(edition))));
  }

  // Before the game loads: true to load it, false when the page has gone to
  // another edition or shows why this run cannot be replayed.
  async function prepare(edition, showPanel) {
    const M = window.Module;
    const hash = location.hash.replace(/^#/, "");
    // A link pasted over this page's changes only the fragment: the game
    // starts again with what it holds.
    window.addEventListener("hashchange", () => location.reload());
    document.addEventListener("dragover", e => e.preventDefault());
    document.addEventListener("drop", e => {
      e.preventDefault();
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (file) openFile(file, showPanel);
    });
    const extra = [];
    // A test's hook: the digest of every frame drawn, as stgame_trace writes them.
    if (window.vxTestDigests) extra.push("--frame-digests", digestsPath);
    if (!hash.startsWith(fragmentKey)) {
      // A recording the page was already asked for is the one shared.
      const given = M.arguments.indexOf("--record");
      if (given >= 0) runPath = M.arguments[given + 1];
      else M.arguments = M.arguments.concat(["--record", runPath]);
      M.arguments = M.arguments.concat(extra);
      playBar(edition, showPanel);
      return true;
    }
    let text;
    try {
      text = await inflate(fromBase64Url(hash.slice(fragmentKey.length)));
    } catch (e) {
      showPanel("This run cannot be replayed",
                "The link is damaged: " + e.message);
      return false;
    }
    const recorded = editionOf(text);
    if (recorded && recorded !== edition) {
      location.replace(pageUrl(recorded, hash));
      return false;
    }
    M.arguments = M.arguments.concat(["--replay", replayPath], extra);
    M.preRun = (M.preRun || []).concat([() => FS.writeFile(replayPath, text)]);
    // The game refuses a damaged recording before it starts: that is told
    // as the run's fault, and nothing plays.
    const exited = M.onExit;
    M.onExit = code => {
      if (code === 2) {
        const errors = (window.vxReplayErrors || []).join("\n");
        showPanel("This run cannot be replayed", errors || "exit status 2");
      } else if (exited) {
        exited(code);
      }
    };
    const printErr = M.printErr;
    window.vxReplayErrors = [];
    M.printErr = line => { window.vxReplayErrors.push(line); if (printErr) printErr(line); };
    M.onQuit = () => {
      const sdl = M.SDL2;
      if (sdl && sdl.audioContext) sdl.audioContext.suspend();
      showPanel("The replay has ended", "");
      const text = document.getElementById("text");
      text.appendChild(button("Play", "play this edition yourself", () => location.assign(pageUrl(edition))));
      text.appendChild(button("Watch again", "replay the run from its start", () => location.reload()));
    };
    document.getElementById("keys").hidden = true; // the game's keys do nothing here
    replayBar(edition);
    return true;
  }

  window.vxReplay = { prepare: prepare, currentRecording: currentRecording, linkOf: linkOf,
                      openRecording: openRecording, readRunFile: readRunFile };
})();

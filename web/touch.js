"use strict";
// Touch controls, shown on a touch screen (or once the page is touched): a
// stick that appears where the thumb lands on the left half, and a fire
// button on the right. They reach the game as one more gamepad: the stick's
// place and the button, which the game turns into the arrow keys (with a
// pad's dead zone) and the space bar.
(function () {
  const page = window.vxPage;
  const stage = page.stage;
  const STICK_RADIUS = 56; // CSS pixels from the centre to a full push

  const layer = document.createElement("div");
  layer.id = "touch";
  layer.innerHTML = '<div id="stick-base"><div id="stick-knob"></div></div>' +
                    '<div id="fire">FIRE</div>';
  stage.appendChild(layer);
  const base = layer.querySelector("#stick-base");
  const knob = layer.querySelector("#stick-knob");
  const fire = layer.querySelector("#fire");

  let stickTouch = null; // { id, x, y } where the thumb landed
  let stickX = 0, stickY = 0;
  let fireTouch = null;
  let fireHeld = false;
  // A tap shorter than a frame is still one press: the release waits for a
  // frame drawn with the button held.
  let pressFrame = -1, releaseWaiting = false;

  function send() {
    if (window.Module && Module._vx_touch_pad)
      Module._vx_touch_pad(stickX, stickY, fireHeld ? 1 : 0);
  }

  function show() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    document.getElementById("keys").textContent = "Left thumb steers, right thumb fires.";
  }
  if (navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches) show();

  function toPad(d) {
    return Math.round(Math.max(-1, Math.min(1, d / STICK_RADIUS)) * 32767);
  }

  function moveStick(t) {
    const dx = t.clientX - stickTouch.x, dy = t.clientY - stickTouch.y;
    const length = Math.hypot(dx, dy), reach = Math.min(length, STICK_RADIUS);
    const kx = length ? dx / length * reach : 0, ky = length ? dy / length * reach : 0;
    knob.style.transform = "translate(" + kx + "px, " + ky + "px)";
    stickX = toPad(dx);
    stickY = toPad(dy);
  }

  function pressFire() {
    fireHeld = true;
    releaseWaiting = false;
    pressFrame = window.vxFrame || 0;
    fire.classList.add("held");
  }
  function releaseFire() {
    if ((window.vxFrame || 0) <= pressFrame) {
      releaseWaiting = true;
      return;
    }
    fireHeld = false;
    releaseWaiting = false;
    fire.classList.remove("held");
  }
  page.frameHooks.push(frame => {
    if (releaseWaiting && frame > pressFrame) {
      releaseFire();
      send();
    }
  });

  function onStart(e) {
    show();
    if (e.target.closest && e.target.closest("#help, #panel")) return;
    e.preventDefault(); // no scrolling, zooming or made-up mouse clicks while playing
    const rect = stage.getBoundingClientRect();
    for (const t of e.changedTouches) {
      const left = t.clientX < rect.left + rect.width / 2;
      if (left && !stickTouch) {
        stickTouch = { id: t.identifier, x: t.clientX, y: t.clientY };
        base.style.left = t.clientX - rect.left + "px";
        base.style.top = t.clientY - rect.top + "px";
        base.classList.add("held");
        moveStick(t);
      } else if (!left && !fireTouch) {
        fireTouch = t.identifier;
        pressFire();
      }
    }
    send();
  }
  function onMove(e) {
    e.preventDefault();
    for (const t of e.changedTouches)
      if (stickTouch && t.identifier === stickTouch.id) moveStick(t);
    send();
  }
  function onEnd(e) {
    // A touch's end may start the sound, where its start may not.
    const sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
    for (const t of e.changedTouches) {
      if (stickTouch && t.identifier === stickTouch.id) {
        stickTouch = null;
        stickX = stickY = 0;
        knob.style.transform = "";
        base.classList.remove("held");
      } else if (t.identifier === fireTouch) {
        fireTouch = null;
        releaseFire();
      }
    }
    send();
  }
  const options = { passive: false };
  document.addEventListener("touchstart", onStart, options);
  document.addEventListener("touchmove", onMove, options);
  document.addEventListener("touchend", onEnd, options);
  document.addEventListener("touchcancel", onEnd, options);
})();

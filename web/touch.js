// The page's touch controls, for phones and tablets. Nothing shows until the
// page is touched, and then only while the game shows a match that this
// page plays (Module.touchShow): a watcher, the menus and a keyboard player
// see nothing of it. One player gets one set over the whole screen, two get
// one set each, on their half: a stick that appears where the thumb lands on
// the left of the set, strike and throw under the right thumb. Each finger
// is followed on its own. What a set holds goes to the game as a device of
// its own (Module._brevalisTouch), as a gamepad's state, never as keys.
// The page's own module rather than a stick library: it needs the buttons,
// the quiz's answers, the pause and two sets on one screen as well, and the
// build fetches nothing.
(function () {
  'use strict';
  var MM = 96 / 25.4;       // CSS pixels in a millimetre
  var DEAD = 0.3;           // of the stick's reach: the centre, where nothing walks
  var DIAGONAL = 0.3827;    // sin 22.5 degrees: eight directions of 45 degrees each
  // The quiz's panel in the picture's 800 x 600, its answers either side of x.
  var PANEL = {left: 240, top: 204, right: 560, bottom: 396, between: 348};
  var PLAY = 1, QUIZ = 2, PAUSE = 3;  // the game's scenes (platform/touch.h)
  var PAUSE_ACTION = 1, RESUME_ACTION = 2, LEAVE_ACTION = 3;

  var scene = 0, players = 0, touched = false, leaving = false, asked = false;
  var fingers = {};  // touch identifier -> {set, role}
  var onMenus = {};  // touch identifier -> true, for fingers the menus took
  var at = null;     // the geometry of the controls, from the last layout
  var layer = document.createElement('div');
  layer.id = 'touch';
  document.body.appendChild(layer);

  function part(cls, text, name) {
    var d = document.createElement('div');
    d.className = cls;
    d.dataset.part = name;  // for the page's tests
    if (text) d.textContent = text;
    layer.appendChild(d);
    return d;
  }
  function newSet(i) {
    return {base: part('base', '', 'stick' + i), knob: part('knob', '', 'knob' + i),
            strike: part('button', 'frapper', 'strike' + i),
            throwing: part('button', 'lancer', 'throw' + i), x: 0, y: 0, buttons: 0,
            origin: null, sent: '0,0,0'};
  }
  var sets = [newSet(0), newSet(1)];
  var pauseButton = part('button small', 'II', 'pause');
  var resume = part('button wide', 'Reprendre', 'resume');
  var quit = part('button wide', 'Quitter', 'quit');

  function box(el, x, y, w, h) {
    el.style.left = (x - w / 2) + 'px';
    el.style.top = (y - h / 2) + 'px';
    el.style.width = w + 'px';
    el.style.height = h + 'px';
  }
  function show(el, on) { el.style.display = on ? 'flex' : 'none'; }

  // Where everything goes for the window's shape as it is now. In landscape
  // the controls take the whole screen, at the sides of the picture where
  // there is room; in portrait they take what is below the picture.
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var pic = document.getElementById('canvas').getBoundingClientRect();
    var b = Math.max(12 * MM, Math.min(Math.min(w, h) * 0.17, 22 * MM));
    var gap = b * 0.3;
    var area = {left: 0, top: 0, right: w, bottom: h};
    if (h > w && h - pic.bottom > 3 * b) area.top = pic.bottom;
    var count = players === 2 ? 2 : 1;
    var width = (area.right - area.left) / count;
    var g = {b: b, reach: b * 0.9, area: area, pic: pic, sets: []};
    for (var i = 0; i < count; i++) {
      var left = area.left + width * i, right = left + width;
      var strike = {x: right - gap - b / 2, y: area.bottom - gap - b / 2};
      g.sets.push({left: left, right: right, split: left + width * 0.5, strike: strike,
                   throwing: {x: strike.x - b * 1.1, y: strike.y - b * 0.8},
                   rest: {x: left + gap + g.reach, y: area.bottom - gap - g.reach}});
    }
    // The pause away from the thumbs and the score: upright at the top of
    // the controls' room; sideways at the top of the left side when the
    // picture leaves room there, else halfway up the arena's left wall.
    var r = b * 0.35, mid = (pic.left + pic.right) / 2;
    var scale = pic.height / 600;
    if (area.top > 0) {
      g.pause = {x: mid, y: area.top + gap + r, r: r};
    } else if (pic.left >= 2 * (r + gap)) {
      g.pause = {x: pic.left / 2, y: gap + r, r: r};
    } else {
      g.pause = {x: pic.left + gap + r, y: (pic.top + pic.bottom) / 2, r: r};
    }
    // The pause's way back and way out: upright in the controls' room;
    // sideways above and below the game's pause panel, which stays readable.
    var high = Math.min(b, 90 * scale);
    var wide = {w: b * 3, h: high};
    if (area.top > 0) {
      var middle = (area.top + area.bottom) / 2;
      g.resume = {x: mid, y: middle - b * 0.7, w: wide.w, h: wide.h};
      g.quit = {x: mid, y: middle + b * 0.7, w: wide.w, h: wide.h};
    } else {
      g.resume = {x: mid, y: pic.top + 152 * scale, w: wide.w, h: wide.h};
      g.quit = {x: mid, y: pic.top + 448 * scale, w: wide.w, h: wide.h};
    }
    return g;
  }

  function draw() {
    var on = touched && scene !== 0;
    layer.style.display = on ? 'block' : 'none';
    if (!on) return;
    at = layout();
    var play = scene === PLAY || scene === QUIZ;
    sets.forEach(function (s, i) {
      var g = at.sets[i];
      var here = play && !!g;
      show(s.base, here);
      show(s.knob, here);
      show(s.strike, here);
      show(s.throwing, here);
      if (!here) return;
      var o = s.origin || g.rest;
      var d = at.reach * 2;
      box(s.base, o.x, o.y, d, d);
      box(s.knob, o.x + s.x * at.reach * 0.6, o.y + s.y * at.reach * 0.6, at.b * 0.8, at.b * 0.8);
      s.base.classList.toggle('held', !!s.origin);
      box(s.strike, g.strike.x, g.strike.y, at.b, at.b);
      box(s.throwing, g.throwing.x, g.throwing.y, at.b, at.b);
      // In the quiz strike answers 1 and throw 2, as the panel numbers them.
      s.strike.textContent = scene === QUIZ ? '1' : 'frapper';
      s.throwing.textContent = scene === QUIZ ? '2' : 'lancer';
      s.strike.style.fontSize = s.throwing.style.fontSize = (scene === QUIZ ? 0.45 : 0.2) * at.b + 'px';
      s.strike.classList.toggle('held', (s.buttons & 1) !== 0);
      s.throwing.classList.toggle('held', (s.buttons & 2) !== 0);
    });
    show(pauseButton, play);
    box(pauseButton, at.pause.x, at.pause.y, at.pause.r * 2, at.pause.r * 2);
    show(resume, scene === PAUSE);
    show(quit, scene === PAUSE);
    box(resume, at.resume.x, at.resume.y, at.resume.w, at.resume.h);
    box(quit, at.quit.x, at.quit.y, at.quit.w, at.quit.h);
  }

  function send(i, action) {
    var s = sets[i];
    var now = s.x + ',' + s.y + ',' + s.buttons;
    if (action === 0 && now === s.sent) return;
    s.sent = now;
    if (Module._brevalisTouch) Module._brevalisTouch(i, s.x, s.y, s.buttons, action);
  }

  function near(p, c, r) {
    var dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= r * r;
  }
  function within(p, c) {
    return Math.abs(p.x - c.x) <= c.w / 2 && Math.abs(p.y - c.y) <= c.h / 2;
  }
  function distance(p, c) { return Math.hypot(p.x - c.x, p.y - c.y); }

  // The answer a point on the picture's quiz panel taps, 0 off it.
  function answerAt(p) {
    var x = (p.x - at.pic.left) * 800 / at.pic.width;
    var y = (p.y - at.pic.top) * 600 / at.pic.height;
    if (x < PANEL.left || x >= PANEL.right || y < PANEL.top || y >= PANEL.bottom) return 0;
    return x < PANEL.between ? 1 : 2;
  }

  // What a finger that lands at p takes hold of, or null.
  function claim(p) {
    if (scene === PAUSE) {
      if (within(p, at.resume)) send(0, RESUME_ACTION);
      if (within(p, at.quit)) {
        // Leaving is for play: resume, then leave once the game plays again.
        leaving = true;
        send(0, RESUME_ACTION);
      }
      return null;
    }
    if (near(p, at.pause, at.pause.r * 1.3)) {
      send(0, PAUSE_ACTION);
      return null;
    }
    var i = at.sets.length === 2 && p.x >= at.sets[1].left ? 1 : 0;
    var g = at.sets[i];
    if (scene === QUIZ && at.sets.length === 1) {
      var answer = answerAt(p);
      if (answer) return {set: i, role: answer};
    }
    var ds = distance(p, g.strike), dt = distance(p, g.throwing);
    if (Math.min(ds, dt) <= at.b * 0.75) return {set: i, role: ds <= dt ? 1 : 2};
    if (p.x < g.split) {
      if (sets[i].origin) return null;  // this set's stick has its thumb already
      sets[i].origin = {x: p.x, y: p.y};
      return {set: i, role: 'stick'};
    }
    if (Math.min(ds, dt) <= at.b * 1.6) return {set: i, role: ds <= dt ? 1 : 2};
    return null;
  }

  // The stick's direction from its thumb at p, the stick following a thumb
  // that runs beyond its reach.
  function steer(s, p) {
    var dx = p.x - s.origin.x, dy = p.y - s.origin.y, d = Math.hypot(dx, dy);
    if (d > at.reach) {
      s.origin.x += dx * (1 - at.reach / d);
      s.origin.y += dy * (1 - at.reach / d);
    }
    if (d < DEAD * at.reach) {
      s.x = s.y = 0;
      return;
    }
    s.x = dx / d > DIAGONAL ? 1 : dx / d < -DIAGONAL ? -1 : 0;
    s.y = dy / d > DIAGONAL ? 1 : dy / d < -DIAGONAL ? -1 : 0;
  }

  // A set's buttons: those its fingers hold.
  function press(i) {
    var buttons = 0;
    for (var id in fingers) {
      var f = fingers[id];
      if (f.set === i && f.role !== 'stick') buttons |= f.role;
    }
    sets[i].buttons = buttons;
  }

  function point(t) { return {x: t.clientX, y: t.clientY}; }

  // A phone or a tablet lays the page out for fingers from the start: a
  // change under a finger on the menus would move where its tap lands.
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) {
    document.body.classList.add('touch');
  }

  function start(e) {
    touched = true;
    if (scene === 0) {
      // The menus take it as the mouse, down and up.
      for (var m = 0; m < e.changedTouches.length; m++) onMenus[e.changedTouches[m].identifier] = true;
      return;
    }
    e.preventDefault();
    e.stopPropagation();
    at = layout();
    for (var k = 0; k < e.changedTouches.length; k++) {
      var t = e.changedTouches[k];
      var f = claim(point(t));
      if (!f) continue;
      fingers[t.identifier] = f;
      if (f.role !== 'stick') press(f.set);
      send(f.set, 0);
    }
    draw();
  }

  // Whether the page's controls follow any finger of this event: one that
  // came down on the menus goes on to them.
  function ours(e) {
    var menu = false;
    for (var k = 0; k < e.changedTouches.length; k++) {
      var id = e.changedTouches[k].identifier;
      if (fingers[id]) return true;
      if (onMenus[id]) {
        menu = true;
        if (e.type !== 'touchmove') delete onMenus[id];
      }
    }
    return !menu && scene !== 0;  // nothing under a match's fingers goes to the picture
  }

  function move(e) {
    if (!ours(e)) return;
    e.preventDefault();
    e.stopPropagation();
    for (var k = 0; k < e.changedTouches.length; k++) {
      var t = e.changedTouches[k], f = fingers[t.identifier];
      if (!f || f.role !== 'stick') continue;
      steer(sets[f.set], point(t));
      send(f.set, 0);
    }
    draw();
  }

  function end(e) {
    if (!ours(e)) return;
    e.preventDefault();
    e.stopPropagation();
    for (var k = 0; k < e.changedTouches.length; k++) {
      var id = e.changedTouches[k].identifier, f = fingers[id];
      if (!f) continue;
      delete fingers[id];
      var s = sets[f.set];
      if (f.role === 'stick') {
        s.origin = null;
        s.x = s.y = 0;
      }
      press(f.set);
      send(f.set, 0);
    }
    draw();
  }

  // Every finger let go: the page hidden, a match over or paused.
  function releaseAll() {
    fingers = {};
    sets.forEach(function (s, i) {
      s.origin = null;
      s.x = s.y = s.buttons = 0;
      send(i, 0);
    });
    draw();
  }

  // Fullscreen and the landscape lock, where the browser allows them: asked
  // once, as the first match by touch starts, while the tap that started it
  // still counts as the player's gesture (the menus' taps must land where
  // they were drawn, so the page keeps its size until then).
  function askForTheScreen() {
    if (asked || !touched) return;
    asked = true;
    var root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({navigationUI: 'hide'}).then(function () {
        if (screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock('landscape');
        }
      }).catch(function () {});
    }
  }

  var options = {capture: true, passive: false};
  window.addEventListener('touchstart', start, options);
  window.addEventListener('touchmove', move, options);
  window.addEventListener('touchend', end, options);
  window.addEventListener('touchcancel', end, options);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseAll();
  });
  window.addEventListener('pagehide', releaseAll);
  window.addEventListener('blur', releaseAll);
  // A key or a mouse button says a keyboard player sits at the page (a
  // laptop with a touch screen): the controls go, and no match asks for the
  // whole screen, where Escape would only leave it, until a finger comes back.
  function notTouched(e) {
    if (!touched || (e.pointerType && e.pointerType !== 'mouse')) return;
    touched = false;
    releaseAll();
  }
  window.addEventListener('keydown', notTouched, true);
  window.addEventListener('pointerdown', notTouched, true);
  window.addEventListener('resize', function () { if (touched) draw(); });
  document.addEventListener('fullscreenchange', function () { if (touched) draw(); });

  // The game says what it shows (platform/touch_web.cpp).
  Module.touchShow = function (shown, count) {
    if (shown !== PLAY && shown !== QUIZ) releaseAll();
    scene = shown;
    players = count;
    if (scene === PLAY) askForTheScreen();
    if (scene === PLAY && leaving) {
      leaving = false;
      send(0, LEAVE_ACTION);
    }
    draw();
  };
})();

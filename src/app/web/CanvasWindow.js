// The demo's window in the browser, as a resizable HiDPI desktop window is:
// its size in screen units (CSS pixels of the canvas on the page) and its
// framebuffer in device pixels (the canvas's drawing buffer, CSS size times
// devicePixelRatio). Emscripten's GLFW knows one size only, the drawing
// buffer's, and gives the cursor in its pixels; these functions keep the
// two apart and the cursor in window units, as GLFW does on the desktop.
// Linked with --js-library; MainWindow.cpp and FrameLoop.cpp call them.
mergeInto(LibraryManager.library, {
  // The framebuffer is the canvas's drawing buffer, not the window's size.
  glfwGetFramebufferSize__deps: ['$GLFW'],
  glfwGetFramebufferSize: function (winid, width, height) {
    var win = GLFW.WindowFromId(winid);
    var canvas = Module['canvas'];
    if (width) HEAP32[width >> 2] = win ? canvas.width : 0;
    if (height) HEAP32[height >> 2] = win ? canvas.height : 0;
  },

  // Gives the new window its drawing buffer at the screen's pixel ratio and
  // the cursor in window units from then on.
  coneWebCreateFramebuffer__deps: ['$GLFW', '$Browser'],
  coneWebCreateFramebuffer: function () {
    var win = GLFW.active;
    var canvas = Module['canvas'];
    var ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(win.width * ratio);
    canvas.height = Math.round(win.height * ratio);
    var calculate = Browser.calculateMouseEvent;
    Browser.calculateMouseEvent = function (event) {
      calculate(event);
      // Touches leave the position as it was (the page turns them into
      // mouse events of its own), so they are not scaled again.
      var active = GLFW.active;
      if (active && canvas.width > 0 && canvas.height > 0 && event.type.indexOf('touch') !== 0) {
        Browser.mouseX *= active.width / canvas.width;
        Browser.mouseY *= active.height / canvas.height;
      }
    };
  },

  // Follows the canvas's place on the page: the window takes its CSS size,
  // but never less than minWidth wide (then the page scales the picture
  // down instead, so the overlay keeps its room), and the drawing buffer
  // its device pixels. A change is reported through GLFW's callbacks, as a
  // resized desktop window's is. Nothing happens while the canvas is not
  // laid out (hidden).
  coneWebFollowCanvas__deps: ['$GLFW'],
  coneWebFollowCanvas: function (minWidth) {
    var win = GLFW.active;
    var canvas = Module['canvas'];
    var cssWidth = canvas.clientWidth;
    var cssHeight = canvas.clientHeight;
    if (!win || cssWidth <= 0 || cssHeight <= 0) return;
    var ratio = window.devicePixelRatio || 1;
    var bufferWidth = Math.round(cssWidth * ratio);
    var bufferHeight = Math.round(cssHeight * ratio);
    var scale = Math.max(1, minWidth / cssWidth);
    var width = Math.round(cssWidth * scale);
    var height = Math.round(cssHeight * scale);
    var windowChanged = win.width !== width || win.height !== height;
    var bufferChanged = canvas.width !== bufferWidth || canvas.height !== bufferHeight;
    if (bufferChanged) {
      canvas.width = bufferWidth;
      canvas.height = bufferHeight;
    }
    if (windowChanged) {
      win.width = width;
      win.height = height;
      GLFW.onWindowSizeChanged();
    }
    if (windowChanged || bufferChanged) GLFW.onFramebufferSizeChanged();
  },
});

# browser.cmake - the browser back end. In a WebAssembly build (Emscripten): the page's canvas,
# events and sleep (browser.cpp with its JavaScript side browser.js, Asyncify for the waits) and
# the program start without processes; such a build has no window.
if(EMSCRIPTEN)
  set(VLM_WINDOW OFF)
  target_sources(vlm_platform PRIVATE browser.cpp)
  set(browser_js ${CMAKE_CURRENT_SOURCE_DIR}/browser.js)
  target_link_options(vlm_platform PUBLIC
    "SHELL:--js-library ${browser_js}"
    -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['vlm_browser_wait']" -sASYNCIFY_STACK_SIZE=65536
    -sFORCE_FILESYSTEM=1 -lnodefs.js "-sEXPORTED_RUNTIME_METHODS=['FS','ENV']")
  set_property(TARGET vlm_platform APPEND PROPERTY INTERFACE_LINK_DEPENDS ${browser_js})
endif()

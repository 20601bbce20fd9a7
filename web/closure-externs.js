/**
 * @fileoverview Names the page's shell shares with the code the Closure
 * Compiler minifies, which it must therefore keep as they are: the audio
 * context the shell makes during the load and hands to SDL2 in
 * Module.SDL2.audioContext (SDL2's own script reads it under that name).
 * @externs
 */
var AntipodesSharedWithShell = {};
AntipodesSharedWithShell.audioContext;

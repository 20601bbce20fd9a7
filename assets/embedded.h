#pragma once
// The twenty-one files built into the executable, registered in the table's order.
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 21> kEmbeddedFileNames = {
    "credits.png", "select.ogg", "noselect.ogg", "flip.ogg",  "music.ogg",     "menu.png",
    "back.png",    "hud.png",    "mansel.png",   "man.png",   "explosion.ogg", "explosion2.ogg",
    "shoot.ogg",   "help1.png",  "help2.png",    "help3.png", "help4.png",     "help5.png",
    "help6.png",   "help7.png",  "lettering.png"};

// Registers every embedded file under its exact name; the first thing the game does.
void RegisterEmbeddedFiles();

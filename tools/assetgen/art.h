// Every image the game embeds, drawn from scratch.
#pragma once

#include "image.h"

namespace assetgen {

Image makeCreditsImage();
Image makeMenuImage();
Image makeBackImage();
Image makeHudImage();
Image makeManSelImage();
Image makeManImage();
// n from 1 to 7.
Image makeHelpImage(int n);
Image makeLetteringImage();

}  // namespace assetgen

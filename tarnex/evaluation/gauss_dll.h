#pragma once
// The Gauss histogram window behind its flat interface.

#include "gausswindow.h"
#include "uf_gausshist.h"

extern Tf_gausshist* f_gauss;

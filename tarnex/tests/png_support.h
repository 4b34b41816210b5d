#pragma once
// Pictures of the view tests: a rough measure that a picture is not blank, and a copy kept
// beside the running test program's folder for a look.

#include <QImage>
#include <filesystem>
#include <set>
#include <string>

#include "program_folder.h"

// Distinct colours of a picture, sampled every third pixel.
inline size_t colours(const std::string& png) {
    QImage img(QString::fromStdString(png));
    std::set<QRgb> c;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) c.insert(img.pixel(x, y));
    return c.size();
}

inline void keep(const std::string& png, const std::string& name) {
    mvtest::keepPicture(png, name);
}

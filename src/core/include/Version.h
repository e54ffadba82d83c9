// The suite's version text (release number, blank, build stamp in
// parentheses): what every program prints for --version and what project
// files record as their software version.
#pragma once

inline constexpr char softwareVersionText[] = "1.0 (build 20261212)";

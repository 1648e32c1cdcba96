// The program's version constants, shown in the log header, the banner, the titles and
// the client-link protocol reply.
#pragma once

constexpr int kVersionMajor = 14;
constexpr int kVersionMinor = 2;
constexpr int kVersionBuild = 0;
constexpr const char* kVersionSuffix = "b";
constexpr int kBuildMonth = 3;
constexpr int kBuildDay = 13;
constexpr int kBuildYear = 2025;

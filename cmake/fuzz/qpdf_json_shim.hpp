#pragma once
// clang 14 in C++20 mode cannot compile qpdf's JSON.hh against libstdc++ 12 (a vector of the class
// inside its own definition). Nothing of ours uses qpdf's JSON, so the fuzzing tree declares the
// class and keeps the header out.
#define JSON_HH
class JSON;

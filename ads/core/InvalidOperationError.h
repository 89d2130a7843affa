#pragma once
// A configuration error that makes a construction of the ad framework fail as a whole (no
// settings asset, an empty app id). Its message is the class name, " ERROR 0x: " and a
// fixed text; the game then runs without ads.
#include <stdexcept>

class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

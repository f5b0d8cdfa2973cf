/*
 * Keeps one static record, built with its defaults on the first call.
 */
#include "app/settings.h"

Settings* settings() {
    static Settings current;
    return &current;
}

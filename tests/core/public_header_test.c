/* The public header as a C program sees it: compiled as C99 with -pedantic
 * and warnings as errors, linked against the library, a few calls made. */
#include "tavlin.h"

#include <stdio.h>

int main(void)
{
    int failures = 0;
    RECT box = {0, 0, 4, 4};
    INT_PTR gradient;

    if (MakeColour(0x80, 1, 2, 3) != (int)0x80010203) {
        puts("MakeColour");
        ++failures;
    }
    if (PAGEBG_NONE != -1 || PAGEBG_BUTTONDISABLED != 11) {
        puts("page backgrounds");
        ++failures;
    }
    gradient = CreateGradient(GRADIENT_HORIZONTAL, 0xFF0000, 0x0000FF);
    if (!gradient || DrawGradient(NULL, gradient, &box) != 0 || FreeGradient(gradient) != 1) {
        puts("gradients");
        ++failures;
    }
    return failures;
}

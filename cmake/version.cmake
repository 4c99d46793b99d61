# The product's version and build number: the one place they are written.
# Read by the application's project and by the Windows side's own, so the
# version resource and the About box can never disagree; scripts take them
# from a configured build's cache (CMAKE_PROJECT_VERSION).
set(STROVEX_PRODUCT_VERSION 2.9.5)
set(STROVEX_BUILD_NUMBER 120 CACHE STRING "Fourth component of the file version")

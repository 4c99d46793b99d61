# Sourced by scripts/test before the build: Chromium, in which the collection's
# browser test opens the health check's HTML report headless (a missing
# chromium fails that test under CI=true).
ensure_packages chromium

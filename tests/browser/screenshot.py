"""Draws doc/survey-page.png: the bundled example's page in headless Chromium, the search for
"fmt" chosen, so that the picture shows the tree, the details and the legend.

    python3 tests/browser/screenshot.py <callmap> <picture.png>
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless_browser  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    callmap, picture = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="callmap-screenshot-")
    try:
        example = os.path.join(work, "example")
        shutil.copytree(os.path.join(SOURCE_DIR, "example"), example)
        subprocess.run([callmap, "survey", "-EF", "-F", "--html"], cwd=example, check=True,
                       stdout=subprocess.DEVNULL)
        with headless_browser.Browser(width=1100, height=620) as browser:
            errors = browser.open(os.path.join(example, "SURVEY.html"))
            if errors:
                sys.exit(f"the page reported errors: {errors}")
            browser.evaluate("document.getElementById('search').focus()")
            browser.type_text("fmt")
            browser.key("Enter", "Enter", 13, text="\r")
            browser.screenshot(picture)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Validates JSON files against a JSON Schema.

    validate_json.py SCHEMA FILE...

Exit status 0 when every file is valid, 1 when one is not (the reasons on standard output),
77 when the jsonschema module is missing (Debian: python3-jsonschema).
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is missing: JSON output not validated")
    sys.exit(77)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    status = 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        for error in validator.iter_errors(document):
            print(f"{path}: {error.json_path}: {error.message}")
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()

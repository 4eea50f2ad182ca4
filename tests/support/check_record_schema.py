"""Checks JSON texts against the run set record's schema.

usage: check_record_schema.py SCHEMA DIR

DIR holds N.json and N.where for each text: the text and where a test met it.
Prints each text that is not JSON or does not fit the schema, with where it
came from and what is wrong, and exits 1 when there is one. A key given twice
and the non-JSON constants NaN and Infinity are refused, which Python's own
reader would take.
"""
import json
import pathlib
import sys

import jsonschema


def refuse_constant(name):
    raise ValueError("not JSON: " + name)


def unique_keys(pairs):
    keys = [key for key, _ in pairs]
    for key in keys:
        if keys.count(key) > 1:
            raise ValueError("the key " + json.dumps(key) + " is given twice")
    return dict(pairs)


def main():
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text(encoding="utf-8"))
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    bad = 0
    texts = sorted(pathlib.Path(sys.argv[2]).glob("*.json"), key=lambda p: int(p.stem))
    for path in texts:
        where = path.with_suffix(".where").read_text(encoding="utf-8")
        try:
            record = json.loads(path.read_bytes().decode("utf-8"), parse_constant=refuse_constant,
                                object_pairs_hook=unique_keys)
        except ValueError as error:
            print(where + ": not JSON: " + str(error))
            bad += 1
            continue
        errors = sorted(validator.iter_errors(record), key=lambda e: list(e.absolute_path))
        for error in errors[:5]:
            place = "/".join(str(part) for part in error.absolute_path)
            print(where + ": at /" + place + ": " + error.message[:300])
        bad += bool(errors)
    print(str(len(texts)) + " texts checked, " + str(bad) + " not fitting the schema")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

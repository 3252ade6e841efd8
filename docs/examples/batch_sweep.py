# A sweep of the gain K in one vlmcalc process: the designs written as JSON Lines, run by
# vlmcalc batch, the results read into pandas (one row a design, one column a field).
import json
import subprocess

import pandas as pd

designs = [{"command": "margins", "continuous": True, "num": "2", "den": "1 3 2", "T": 0.5,
            "K": K} for K in (0.5, 2, 4, 8, 16)]
run = subprocess.run(["vlmcalc", "batch"], capture_output=True, text=True,
                     input="".join(json.dumps(d) + "\n" for d in designs))
results = pd.DataFrame([json.loads(line) for line in run.stdout.splitlines()])
# run.returncode is the worst line's status; each row has its own "status" (and "error").
print(results[["K", "gain_margin", "phase_margin", "gain_crossover", "status"]])

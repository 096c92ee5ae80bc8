#!/usr/bin/env bash
# The worked examples of the calculation, typed in and read back as a user would, in en_US.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# name | rate typed | gross typed | VAT shown | net shown
rows=(
    "15 % of 100|15|100|\$13.04|\$86.96"
    "17.5 % of 10|17.5|10|\$1.49|\$8.51"
    "rounded twice, VAT tie to even|7.7|11.82|\$0.84|\$10.98"
    "rounded twice, differs from one rounding|7.7|10.98|\$0.79|\$10.19"
    "half a cent of VAT|20|0.03|\$0.00|\$0.02"
    "rate 100 halves the gross|100|100|\$50.00|\$50.00"
    "zero gross|15|0|\$0.00|\$0.00"
    "negative gross|15|-100|\$0.00|-\$100.00"
    "zero rate|0|100|\$0.00|\$100.00"
    "negative rate|-5|100|\$0.00|\$100.00"
    "VAT field keeps 15 digits|15|1000000000000|\$130,434,782,608.70|\$869,565,217,391.30"
    "largest product that fits|1000|92233720368547.758|\$83,848,836,698,679.80|\$8,384,883,669,867.96"
)

e2e_start_x
e2e_start_app --lang en_US.UTF-8

first=1
for row in "${rows[@]}"; do
    IFS='|' read -r name rate gross vat net <<<"$row"
    if ((first)); then
        # Keyboard only: "Calculate" has the focus at start, Tab selects each field's text.
        e2e_tab
        e2e_type "$rate"
        e2e_tab
        e2e_type "$gross"
        e2e_backtab 2
        e2e_key Return
        first=0
    else
        e2e_click rate
        e2e_key ctrl+a
        e2e_type "$rate"
        e2e_click gross
        e2e_key ctrl+a
        e2e_type "$gross"
        e2e_click calculate
    fi
    e2e_check_eq "$name: VAT" "$vat" "$(e2e_read_field vat)"
    e2e_check_eq "$name: net" "$net" "$(e2e_read_field net)"
done

e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit ends the program with exit code 0" 0 "$E2E_EXIT_CODE"
e2e_finish

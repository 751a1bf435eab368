proc main {n} {
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "row $i of the table\n" }
    set lines [split [string range $t 0 end-1] "\n"]
    set seven [lsearch -all -inline -glob $lines "*7*"]
    set three [lsearch -all -inline -regexp $lines {^row [0-9]*3 }]
    puts "filter: [llength $seven] [llength $three]"
}
main [expr {[lindex $argv 0] * 50000}]

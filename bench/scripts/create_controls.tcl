proc main {n} {
    set ids {}
    for {set i 1} {$i <= $n} {incr i} {
        set id [expr {1000 + $i}]
        if {$i % 2 == 0} {
            dict set controls $id [dict create type button name "B$i"]
        } else {
            dict set controls $id [dict create type graphic filled true]
        }
        lappend ids $id
        dict set controls $id rect [list [expr {4 + ($i % 10) * 79}] [expr {4 + ($i / 10) * 29}] \
            [expr {79 + ($i % 10) * 79}] [expr {29 + ($i / 10) * 29}]]
    }
    puts "create_controls: [llength $ids]"
}
main [expr {[lindex $argv 0] * 1000}]

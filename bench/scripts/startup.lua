print("startup: " .. arg[1])

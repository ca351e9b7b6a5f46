local account = {balance = 0.0, entries = 0}
for i = 1, 15000000 do
  account.balance = account.balance + 0.25
end
print(math.floor(account.balance))

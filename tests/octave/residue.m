function r = residue(x, n)
  % x mod n, exact also for coordinates beyond 2^52 (integers there).
  r = mod(x, n);
  big = abs(x) >= 2^52;
  r(big) = double(mod(int64(x(big)), int64(n)));
end
